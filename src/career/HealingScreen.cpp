#include "career/HealingScreen.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace kelvard {

KELVARD_COMPONENT(HealingScreen);

HealingScreen* HealingScreen::Instance() {
  if (!instance_) {
    auto& object = platform::Engine::Current().CreateObject("HealingScreen");
    instance_ = &object.AddComponent<HealingScreen>();
  }
  return instance_.get();
}

void HealingScreen::Awake() { instance_ = this; }

void HealingScreen::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

// The sauna's screen comes later; opening it closes it again at once, so
// whoever waits for it to close goes on.
void HealingScreen::OnPlayerActivate() { Open(); }

void HealingScreen::Open() {
  isActive = true;
  OnSaunaOpen.Raise(true);
  Close();
}

void HealingScreen::Close() {
  isActive = false;
  OnSaunaOpen.Raise(false);
}

void HealingScreen::Heal(int wounds) { OnHeal.Raise(wounds); }

}  // namespace kelvard
