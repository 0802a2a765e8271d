/*
 * Turns presses on the left of the screen into guard, release and bash calls on the player's
 * fighter. Each frame Update handles input if it is accepted, and then refreshes the low and
 * broken indicators either way. HandleInput compares this frame's press with the last one's, so
 * wasDown has to be written at its end.
 */
#include "combat/ShieldButton.h"

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(ShieldButton);

void ShieldButton::SetArea() {
  const auto w = static_cast<float>(platform::Screen::width);
  const auto h = static_cast<float>(platform::Screen::height);
  buttonArea = {0.0f, h * 0.5f, w * 0.45f, h * 0.5f};
}

void ShieldButton::OnEnable() {
  SetArea();
  CombatButton::OnEnable();
}

void ShieldButton::Start() {
  isDown = false;
  wasDown = false;
  if (!combatManager) combatManager = Combat::Instance();
  if (broken) broken->SetActive(false);
}

void ShieldButton::Update() {
  if (AcceptsInput()) HandleInput();
  ShowCondition();
}

void ShieldButton::HandleInput() {
  Warrior* fighter = PlayerFighter();
  isDown = ReadPressed(kKey);
  if (wasDown) {
    if (isDown) {
      pushTimer += platform::Time::deltaTime;
    } else {
      if (fighter) {
        if (pushTimer <= quickReleaseTime) {
          // SetAction lowers the guard itself for a bash, so this branch needs no ReleaseGuard.
          fighter->SetAction(Warrior::Action::Bash);
        } else {
          fighter->ReleaseGuard();
        }
      }
      pushTimer = 0.0f;
    }
  } else if (isDown) {
    // The guard goes up on the first frame, before it is known whether this is a tap or a hold.
    if (fighter) fighter->Guard();
    pushTimer += platform::Time::deltaTime;
  } else {
    pushTimer = 0.0f;
  }
  ShowPressed(isDown);
  wasDown = isDown;
}

void ShieldButton::ShowCondition() {
  const Game* game = Game::Instance();
  const Warrior* fighter = PlayerFighter();
  bool showBroken = false;
  bool showLow = false;
  if (game && game->State() == Gamestate::Play && fighter) {
    showBroken = fighter->IsBroken();
    // A broken defence hides the low indicator, so the two are not lit together.
    showLow = !showBroken && fighter->IsDefenseLow();
  }
  if (broken) broken->SetActive(showBroken);
  if (low) low->SetActive(showLow);
}

void ShieldButton::ApplyFields(const platform::SceneFields& fields) {
  CombatButton::ApplyFields(fields);
  if (auto* object = fields.ObjectRef("low")) low = object;
  if (auto* object = fields.ObjectRef("broken")) broken = object;
}

}  // namespace kelvard
