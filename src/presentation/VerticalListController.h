#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/RectTransform.h"

namespace kelvard {

// Stacks the rows of a retained-UI list from the top down, in child order,
// and makes the list as high as its rows. (UI rectangles run downwards from
// the top left, so row i's top sits the heights of the rows before it below
// the list's top.)
class VerticalListController : public platform::Component {
 public:
  // Its own UI rectangle when not set.
  platform::Ref<platform::RectTransform> rect;

  void UpdateList();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::EventSubscription<> detailsPanelUpdated_;
};

}  // namespace kelvard
