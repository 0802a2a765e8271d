#include "career/Home.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"

namespace kelvard {

KELVARD_COMPONENT(Home);

void Home::Awake() { instance_ = this; }

void Home::Update() {
  if (!screenTapped && platform::Input::anyKey()) screenTapped = true;
}

void Home::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

void Home::ApplyFields(const platform::SceneFields& fields) {
  playerSpawnPos = fields.ObjectRef("playerSpawnPos");
}

}  // namespace kelvard
