#include "presentation/TopBarPositionManager.h"

#include "combat/Combat.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(TopBarPositionManager);

void TopBarPositionManager::Start() { origPos = transform().localPosition; }

void TopBarPositionManager::Update() {
  platform::Transform& t = transform();
  platform::Vector3 position = origPos;
  if (Combat::state == Gamestate::Play) {
    // The right axis in the parent's space: the bar's own rotation turns it.
    position += t.localRotation * platform::Vector3::right() * xOffset;
  }
  t.localPosition = position;
}

void TopBarPositionManager::ApplyFields(const platform::SceneFields& fields) { fields.Get("xOffset", xOffset); }

}  // namespace kelvard
