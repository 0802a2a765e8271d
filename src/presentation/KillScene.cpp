/*
 * Destroys the scene's root objects, on a button click or a direct call, and returns their number.
 */
#include "presentation/KillScene.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Button.h"

namespace kelvard {

KELVARD_COMPONENT(KillScene);

int KillScene::KILLKILLKILL() {
  int count = 0;
  for (platform::GameObject* object : platform::GameObject::AllObjects(true)) {
    // Objects with a parent are skipped because they go with their root; the count is therefore
    // one of roots, not of all objects removed.
    if (!object || object == &gameObject() || object->persistent() || object->transform().parent()) continue;
    platform::GameObject::Destroy(*object);
    ++count;
  }
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Killed " + std::to_string(count) + " objects from the scene");
  }
  return count;
}

void KillScene::Awake() {
  instance_ = platform::Ref<KillScene>(*this);
  if (button) clickToken_ = button->onClick.Add([this] { KILLKILLKILL(); });
}

void KillScene::OnDestroy() {
  // The handler holds this component's pointer, so it must be off the button before the component
  // goes. Token 0 means none was added.
  if (button && clickToken_) button->onClick.Remove(clickToken_);
}

void KillScene::ApplyFields(const platform::SceneFields& fields) {
  if (auto* b = fields.ComponentRef<platform::Button>("button")) button = platform::Ref<platform::Button>(b);
}

}  // namespace kelvard
