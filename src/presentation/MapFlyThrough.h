#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// An animated flight over the region map: the flight's clip moves the camera
// and its events ("SetDetail" with an index) show one detail object at a time.
class MapFlyThrough : public platform::Component {
 public:
  std::vector<platform::Ref<platform::GameObject>> details;
  platform::Ref<platform::GameObject> selected;

  MapFlyThrough();
  // Shows detail `index` (and hides the one shown before); other indices do nothing.
  void SetDetail(int index);

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
