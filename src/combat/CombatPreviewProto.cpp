#include "combat/CombatPreviewProto.h"

#include "combat/Combat.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(CombatPreviewProto);

void CombatPreviewProto::Start() {
  playerCharacter = Player::GetCharacterData();
  // Without a living character of the player's, the test character steps in (the player's record stays as it is).
  if (!playerCharacter || !playerCharacter->isAlive) {
    playerCharacter.reset();
    PlayerController::SetTestCharacter(playerCharacter);
  }
  if (!Combat::opponent) Combat::opponent = Combat::MakeTestOpponentData();
  opponentCharacter = Combat::opponent;
  preview.onFight = [this] {
    if (fightChosen_) return;
    fightChosen_ = true;
    platform::SceneManager::LoadScene(kArenaScene);
  };
  // Nothing lies behind the development scene: "Back" stays on the screen.
  preview.onBack = [] {};
  preview.Init(playerCharacter, opponentCharacter, std::nullopt);
}

void CombatPreviewProto::OnGUI() {
  if (!ScreenManager::RenderOnGUI || !playerCharacter || fightChosen_) return;
  ScreenManager::SetGUISkin();
  // The overlay's page, which the overlay itself would lay behind the screen.
  platform::GUI::DrawTexture({0, 0, static_cast<float>(platform::Screen::width), static_cast<float>(platform::Screen::height)},
                             "Textures/Overlay/background");
  preview.Draw(std::nullopt);
}

}  // namespace kelvard
