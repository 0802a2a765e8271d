#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// Something a canvas draws (a text or an image). A raycast target catches the
// pointer for the control it belongs to and blocks what lies below.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
