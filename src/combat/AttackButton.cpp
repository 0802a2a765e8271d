/*
 * Turns one button or key into two attacks by timing the press. Update reads the press and sends
 * the action to the player's fighter while input is accepted, then tints the button by tiredness
 * whether or not it is. HandleInput compares this frame's isDown with wasDown, which ShowCondition
 * stores at its end, so the two must run in that order.
 */
#include "combat/AttackButton.h"

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(AttackButton);

namespace {
constexpr platform::Color kExhaustedTint{1.0f, 0.0f, 0.0f, 1.0f};
constexpr platform::Color kTiredTint{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace

void AttackButton::SetArea() {
  const auto w = static_cast<float>(platform::Screen::width);
  const auto h = static_cast<float>(platform::Screen::height);
  buttonArea = {w * 0.55f, h * 0.5f, w * 0.55f, h * 0.5f};
}

void AttackButton::OnEnable() {
  // Forgets a press from before the button was disabled, which could otherwise pass for a release
  // on the first frame.
  isDown = false;
  wasDown = false;
  CombatButton::OnEnable();
}

void AttackButton::Start() {
  if (!combatManager) combatManager = Combat::Instance();
  SetArea();
}

void AttackButton::Update() {
  if (AcceptsInput()) HandleInput();
  ShowCondition();
}

void AttackButton::HandleInput() {
  Warrior* fighter = PlayerFighter();
  isDown = ReadPressed(kKey);
  if (!isDown) {
    // The fast attack waits for the release, as only then is the press known to be short.
    if (wasDown && pushTimer < quickReleaseTime && fighter) fighter->SetAction(Warrior::Action::AttackFast);
    pushTimer = 0.0f;
  } else {
    pushTimer += platform::Time::deltaTime;
    // Sent again on each further frame of the hold; the release then sends nothing, since
    // pushTimer has reached the limit.
    if (pushTimer >= quickReleaseTime && fighter) fighter->SetAction(Warrior::Action::AttackPower);
  }
  ShowPressed(isDown);
}

void AttackButton::ShowCondition() {
  platform::Color tint = platform::Color::white();
  const Game* game = Game::Instance();
  const Warrior* fighter = PlayerFighter();
  if (game && game->State() == Gamestate::Play && fighter) {
    if (tired) tired->SetActive(false);
    if (exhausted) exhausted->SetActive(false);
    if (fighter->IsExhausted()) {
      tint = kExhaustedTint;
    } else if (fighter->IsTired()) {
      tint = kTiredTint;
    }
  }
  if (buttonRenderer) buttonRenderer->color = tint;
  wasDown = isDown;
}

void AttackButton::ApplyFields(const platform::SceneFields& fields) {
  CombatButton::ApplyFields(fields);
  if (auto* object = fields.ObjectRef("tired")) tired = object;
  if (auto* object = fields.ObjectRef("exhausted")) exhausted = object;
}

}  // namespace kelvard
