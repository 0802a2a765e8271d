#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Selectable.h"

namespace platform {

// An on/off switch; `graphic` (the check mark) is shown while it is on.
class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Click() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  void UpdateGraphic();
  bool isOn_ = true;
};

}  // namespace platform
