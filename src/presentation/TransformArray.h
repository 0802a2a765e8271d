#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// A list of places for other parts to read (the map slots of a region's
// adventures, under "AdventureEntryPointSlots").
class TransformArray : public platform::Component {
 public:
  std::vector<platform::Ref<platform::GameObject>> array;

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
