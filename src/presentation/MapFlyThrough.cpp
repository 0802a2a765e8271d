/*
 * Shows one entry of details at a time, chosen by index through a direct call or a "SetDetail"
 * message.
 */
#include "presentation/MapFlyThrough.h"

#include <any>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Math.h"

namespace kelvard {

KELVARD_COMPONENT(MapFlyThrough);

MapFlyThrough::MapFlyThrough() {
  // The index may come as an int or a float, which is rounded; an argument of another type is
  // ignored.
  RegisterMessage("SetDetail", [this](const std::any& arg) {
    if (const int* i = std::any_cast<int>(&arg)) {
      SetDetail(*i);
    } else if (const float* f = std::any_cast<float>(&arg)) {
      SetDetail(platform::math::RoundToInt(*f));
    }
  });
}

void MapFlyThrough::SetDetail(int index) {
  if (index < 0 || index >= static_cast<int>(details.size())) return;
  const platform::Ref<platform::GameObject>& next = details[static_cast<size_t>(index)];
  // Choosing the same entry again does not switch it off and on.
  if (selected && selected != next) selected->SetActive(false);
  selected = next;
  if (selected) selected->SetActive(true);
}

void MapFlyThrough::ApplyFields(const platform::SceneFields& fields) {
  if (!fields.Has("details")) return;
  details.clear();
  // Null entries are kept so that the indices still match the scene's list; choosing one hides the
  // old detail and shows nothing.
  for (platform::GameObject* detail : fields.ObjectRefs("details")) details.emplace_back(detail);
}

}  // namespace kelvard
