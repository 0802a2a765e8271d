/*
 * Lays out child rows one below another and resizes the list to fit. It does so on enabling and
 * again at each details panel update while enabled.
 */
#include "presentation/VerticalListController.h"

#include <vector>

#include "menus/CharacterMenuDetailsPanel.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(VerticalListController);

void VerticalListController::Awake() {
  if (!rect) rect = GetComponent<platform::RectTransform>();
}

void VerticalListController::OnEnable() {
  detailsPanelUpdated_ = platform::EventSubscription<>(CharacterMenuDetailsPanel::DetailsPanelUpdated, [this] { UpdateList(); });
  UpdateList();
}

// The subscription's callback holds this component's pointer, so it is dropped here and taken
// afresh in OnEnable.
void VerticalListController::OnDisable() { detailsPanelUpdated_.Reset(); }

void VerticalListController::UpdateList() {
  if (!rect) return;
  const platform::Rect area = platform::RectTransform::LayoutRectOf(rect->gameObject());
  // Every row's height first: a row stretched over the list changes with it.
  std::vector<std::pair<platform::RectTransform*, float>> rows;
  for (const platform::Transform* child : rect->transform().children()) {
    auto* row = child->gameObject().GetComponent<platform::RectTransform>();
    if (row) rows.emplace_back(row, row->ComputeRect(area).height);
  }
  float top = 0.0f;
  // With both anchors at zero the offsets alone place a row: heights 20, 30 and 10 give 0 to 20,
  // 20 to 50 and 50 to 60, and a list 60 high.
  for (auto& [row, height] : rows) {
    row->anchorMin.y = 0.0f;
    row->anchorMax.y = 0.0f;
    row->offsetMin.y = top;
    row->offsetMax.y = top + height;
    top += height;
  }
  // The list keeps its top edge and width.
  rect->anchorMax.y = rect->anchorMin.y;
  rect->offsetMax.y = rect->offsetMin.y + top;
}

void VerticalListController::ApplyFields(const platform::SceneFields& fields) {
  rect = fields.ComponentRef<platform::RectTransform>("rect");
}

}  // namespace kelvard
