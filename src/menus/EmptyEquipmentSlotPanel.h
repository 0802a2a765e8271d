#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"
#include "rules/Equipment.h"

namespace kelvard {

// The row of an equipment slot with nothing in it: "No Hat" and a button
// that opens the slot's choice.
//
// Scene fields: "label" (Text), "button" (Button), "slot" (Equipment slot by
// name or number). `callback` is set by Initialize, not scene data.
class EmptyEquipmentSlotPanel : public platform::Component {
 public:
  platform::Ref<platform::Text> label;
  platform::Ref<platform::Button> button;
  Equipment::Slot slot = Equipment::Slot::Undefined;
  std::function<void(Equipment::Slot)> callback;

  void Initialize(Equipment::Slot slot, std::function<void(Equipment::Slot)> callback);

  static std::string LabelFor(Equipment::Slot slot);

  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Unbind();
  int clickToken_ = 0;
};

}  // namespace kelvard
