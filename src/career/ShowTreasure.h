#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class RegionMap;

// Decides each frame whether the region map shows its treasure marker: when
// the career remembers showMemory (none needed when empty) and not
// dontShowMemory.
class ShowTreasure : public platform::Component {
 public:
  static constexpr const char* kTreasurePositionObject = "TreasurePosition";

  std::string showMemory;
  std::string dontShowMemory;
  // The treasure's world place; the scene's "TreasurePosition" when none is set.
  platform::Ref<platform::GameObject> treasurePosition;
  platform::Ref<RegionMap> map;

  // Whether the current career's memories let the treasure show.
  bool ShouldShow() const;

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine Decide();
};

}  // namespace kelvard
