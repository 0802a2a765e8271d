/*
 * Holds an on/off state and keeps the graphic's enabled flag equal to it. Clicks flip the state
 * through SetIsOn, which notifies after the graphic is updated, while loading stays silent.
 */
#include "platform/gui/Toggle.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(Toggle);

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::Click() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::ApplyFields(const SceneFields& fields) {
  Selectable::ApplyFields(fields);
  if (GameObject* g = fields.ObjectRef("graphic")) graphic = Ref<Graphic>(g->GetComponent<Graphic>());
  bool on = isOn_;
  fields.Get("isOn", on);
  // Runs after graphic is resolved, so that the loaded state reaches it.
  SetIsOnWithoutNotify(on);
}

}  // namespace platform
