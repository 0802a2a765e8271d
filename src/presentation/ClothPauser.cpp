/*
 * Switches the cloth on or off by quality level and pause state. Start applies the level once and
 * then subscribes to both events; OnDestroy ends the subscriptions, because their callbacks hold
 * this object.
 */
#include "presentation/ClothPauser.h"

#include "core/Game.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/QualitySettings.h"
#include "presentation/QualityMenu.h"

namespace kelvard {

KELVARD_COMPONENT(ClothPauser);

void ClothPauser::Start() {
  cloth = GetComponent<platform::Cloth>();
  ApplyLevel();
  qualityChanged_ = platform::EventSubscription<>(QualityMenu::OnQualityChange, [this] { ApplyLevel(); });
  paused_ = platform::EventSubscription<bool>(Game::OnPauseGame, [this](bool paused) {
    if (!paused) {
      // Resuming reads the level afresh, so the cloth stays off at level 1 or below.
      ApplyLevel();
    } else if (cloth) {
      cloth->SetEnabled(false);
    }
  });
}

void ClothPauser::OnDestroy() {
  qualityChanged_.Reset();
  paused_.Reset();
}

void ClothPauser::ApplyLevel() {
  if (cloth) cloth->SetEnabled(platform::QualitySettings::GetQualityLevel() > 1);
}

}  // namespace kelvard
