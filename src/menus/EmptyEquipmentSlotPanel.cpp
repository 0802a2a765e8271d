/*
 * Shows the label of an equipment slot without an item and hands taps on the row's button, with
 * the slot, to the callback. Initialize can run again for another slot, because it drops the
 * earlier click subscription first; OnDestroy drops the last one.
 */
#include "menus/EmptyEquipmentSlotPanel.h"

#include <string>
#include <utility>

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(EmptyEquipmentSlotPanel);

std::string EmptyEquipmentSlotPanel::LabelFor(Equipment::Slot slot) { return "No " + std::string(ToString(slot)); }

void EmptyEquipmentSlotPanel::Initialize(Equipment::Slot slot_, std::function<void(Equipment::Slot)> callback_) {
  slot = slot_;
  callback = std::move(callback_);
  if (label) label->text = LabelFor(slot);
  Unbind();
  if (!button) return;
  platform::Ref<EmptyEquipmentSlotPanel> self(this);
  clickToken_ = button->onClick.Add([self] {
    if (self && self->callback) self->callback(self->slot);
  });
}

// A token of 0 means no subscription, so a second call does nothing.
void EmptyEquipmentSlotPanel::Unbind() {
  if (clickToken_ != 0 && button) button->onClick.Remove(clickToken_);
  clickToken_ = 0;
}

void EmptyEquipmentSlotPanel::OnDestroy() { Unbind(); }

void EmptyEquipmentSlotPanel::ApplyFields(const platform::SceneFields& fields) {
  label = fields.ComponentRef<platform::Text>("label");
  button = fields.ComponentRef<platform::Button>("button");
  // A slot name that does not parse leaves the slot as it was.
  if (const platform::Json* v = fields.Find("slot"); v && v->is_string()) {
    if (auto parsed = ParseSlot(v->get<std::string>())) slot = *parsed;
  } else {
    fields.GetEnum("slot", slot);
  }
}

}  // namespace kelvard
