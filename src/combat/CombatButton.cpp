/*
 * Turns touches, the mouse or a key into a pressed state for a screen area, and shows that state
 * by sprite and size. Leaving play hides the sprite, entering play brings it back after a delay,
 * and AcceptsInput refuses input while it is hidden. ReadPressed stores nothing, so its caller has
 * to pass the result on to ShowPressed.
 */
#include "combat/CombatButton.h"

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"

namespace kelvard {

bool CombatButton::Contains(platform::Vector2 pointer) const {
  // Pointers count y from the bottom and buttonArea from the top, so y is turned over first: on a
  // screen 720 high, pointer y 700 becomes 20. The left and top edges belong to the area, the
  // right and bottom ones do not.
  const float fromTop = static_cast<float>(platform::Screen::height) - pointer.y;
  return pointer.x >= buttonArea.x && pointer.x < buttonArea.x + buttonArea.width && fromTop >= buttonArea.y &&
         fromTop < buttonArea.y + buttonArea.height;
}

bool CombatButton::ReadPressed(platform::KeyCode key) const {
  const int touches = platform::Input::touchCount();
  for (int i = 0; i < touches; ++i) {
    if (Contains(platform::Input::GetTouch(i).position)) return true;
  }
  // With fingers on the screen but none in the area, neither the key nor the mouse is asked.
  if (touches > 0) return false;
  if (platform::Input::GetKeyDown(key) || platform::Input::GetKey(key)) return true;
  const platform::Vector3 mouse = platform::Input::mousePosition();
  return platform::Input::GetMouseButton(0) && Contains({mouse.x, mouse.y});
}

Warrior* CombatButton::PlayerFighter() const {
  const Combat* combat = combatManager ? combatManager.get() : Combat::Instance();
  return combat ? combat->warriorOne.get() : nullptr;
}

bool CombatButton::AcceptsInput() const {
  const Game* game = Game::Instance();
  if (!game || game->State() != Gamestate::Play || Game::IsPaused()) return false;
  if (buttonRenderer && !buttonRenderer->IsShown()) return false;
  const Combat* combat = combatManager ? combatManager.get() : Combat::Instance();
  return combat && combat->combatTime > kFirstInputTime;
}

void CombatButton::EnableDelayed() {
  if (buttonRenderer) buttonRenderer->gameObject().SetActive(true);
}

void CombatButton::OnGameStateChange() {
  const Game* game = Game::Instance();
  if (game && game->State() == Gamestate::Play) {
    Invoke("EnableDelayed", kShowDelay, [this] { EnableDelayed(); });
    return;
  }
  if (buttonRenderer) buttonRenderer->gameObject().SetActive(false);
  if (auto* collider = GetComponent<platform::Collider>()) collider->SetEnabled(false);
}

// A button that goes with its scene may not see OnDisable; the static notice must not outlive it.
CombatButton::~CombatButton() { OnDisable(); }

void CombatButton::OnEnable() {
  // Dropping an earlier subscription first keeps a second enabling from overwriting a token that
  // is still needed for removal.
  OnDisable();
  stateToken_ = Game::OnStateChange.Add([this](Gamestate) { OnGameStateChange(); });
}

void CombatButton::OnDisable() {
  if (stateToken_ != 0) Game::OnStateChange.Remove(stateToken_);
  stateToken_ = 0;
}

void CombatButton::ShowPressed(bool down) {
  if (buttonRenderer) {
    const std::string& sprite = down ? buttonDownSprite : buttonSprite;
    if (!sprite.empty()) buttonRenderer->model = sprite;
  }
  if (buttonTransform) {
    platform::Vector3& scale = buttonTransform->transform().localScale;
    const float target = down ? kPressedScale : 1.0f;
    // The x scale stands for all three axes. At 0.5 a second the way from 1 to 1.075 takes 0.15
    // seconds, so this has to be called every frame, not just when the state changes.
    const float uniform = platform::math::MoveTowards(scale.x, target, 0.5f * platform::Time::deltaTime);
    scale = {uniform, uniform, uniform};
  }
}

void CombatButton::ApplyFields(const platform::SceneFields& fields) {
  if (auto* combat = fields.ComponentRef<Combat>("combatManager")) combatManager = combat;
  fields.Get("quickReleaseTime", quickReleaseTime);
  if (auto* renderer = fields.ComponentRef<platform::ModelRenderer>("buttonRenderer")) buttonRenderer = renderer;
  fields.Get("buttonSprite", buttonSprite);
  fields.Get("buttonDownSprite", buttonDownSprite);
  if (auto* object = fields.ObjectRef("buttonTransform")) buttonTransform = object;
}

}  // namespace kelvard
