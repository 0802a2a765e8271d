/*
 * Polls the career's memories once a frame and tells the RegionMap on the same object to show or
 * hide its treasure marker. Start must resolve the map and the treasure's place before the routine
 * begins.
 */
#include "career/ShowTreasure.h"

#include "career/RegionMap.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(ShowTreasure);

bool ShowTreasure::ShouldShow() const {
  if (showMemory.empty()) return true;
  return Player::HasMemory(showMemory) && (dontShowMemory.empty() || !Player::HasMemory(dontShowMemory));
}

void ShowTreasure::Start() {
  map = GetComponent<RegionMap>();
  if (!treasurePosition) treasurePosition = platform::GameObject::Find(kTreasurePositionObject);
  StartRoutine(Decide());
}

platform::Routine ShowTreasure::Decide() {
  co_await platform::NextFrame();
  while (true) {
    if (map) {
      if (ShouldShow() && treasurePosition) {
        map->ShowTreasure(treasurePosition->transform().position());
      } else {
        map->DontShowTreasure();
      }
    }
    // Tested after the decision, so a disabled component still makes one last call to the map
    // before its routine ends.
    if (!enabled()) co_return;
    co_await platform::NextFrame();
  }
}

void ShowTreasure::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("showMemory", showMemory);
  fields.Get("dontShowMemory", dontShowMemory);
  if (auto* o = fields.ObjectRef("treasurePosition")) treasurePosition = o;
}

}  // namespace kelvard
