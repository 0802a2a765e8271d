#pragma once

#include <string>

#include "platform/gui/Graphic.h"

namespace platform {

// A retained-UI picture (or a flat colour when it names no texture). A
// Filled image shows only fillAmount of itself, cut the way fillMethod says.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string texture;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Kept within 0 … 1.
  void SetFillAmount(float amount);

  void ApplyFields(const SceneFields& fields) override;

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace platform
