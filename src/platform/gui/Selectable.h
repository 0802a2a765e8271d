#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// A retained-UI control the pointer can work: buttons, toggles, sliders.
class Selectable : public Component {
 public:
  bool interactable = true;

  // interactable, and no canvas group above forbids it.
  bool IsInteractable() const;
  // The text of the first active Text on the control or below it.
  std::string Caption() const;

  // A press and release on the control (what a tap does).
  virtual void Click() {}
  // The pointer held down on the control at a screen point.
  virtual void Drag(Vector2 /*screenPoint*/) {}

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
