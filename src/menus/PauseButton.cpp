#include "menus/PauseButton.h"

#include "core/Game.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/Collider.h"
#include "presentation/GenericButton.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(PauseButton);

PauseButton::PauseButton() {
  RegisterMessage(TouchToMouseEvent::kMouseUpAsButton, [this](const std::any&) { OnTap(); });
}

void PauseButton::OnEnable() {
  if (!buttonRenderer) {
    if (auto* own = GetComponent<platform::Renderer>()) buttonRenderer = platform::Ref<platform::Renderer>(*own);
  }
  stateChanged_ = platform::EventSubscription<Gamestate>(Game::OnStateChange,
                                                         [this](Gamestate state) { OnGameStateChange(state); });
  // A button made while a fight is already under way must not wait for the next change.
  if (const Game* game = Game::Instance()) OnGameStateChange(game->State());
}

void PauseButton::OnDisable() { stateChanged_.Reset(); }

void PauseButton::OnGameStateChange(Gamestate state) {
  const bool play = state == Gamestate::Play;
  if (buttonRenderer) buttonRenderer->SetEnabled(play);
  if (auto* collider = GetComponent<platform::Collider>()) collider->SetEnabled(play);
  // The caption goes with the face: a word alone would promise a button that is not there.
  for (auto* caption : gameObject().GetComponentsInChildren<platform::TextMesh>(true)) caption->SetEnabled(play);
}

void PauseButton::OnTap() {
  if (!isActiveAndEnabled()) return;
  const Game* game = Game::Instance();
  if (!game || game->State() != Gamestate::Play || Game::IsPaused()) return;
  // A GenericButton on the same object clicks for itself.
  if (!GetComponent<GenericButton>()) GenericButton::PlayClick();
  Game::SetIsPaused(true);
}

void PauseButton::ApplyFields(const platform::SceneFields& fields) {
  if (auto* renderer = fields.ComponentRef<platform::Renderer>("buttonRenderer")) {
    buttonRenderer = platform::Ref<platform::Renderer>(*renderer);
  }
}

}  // namespace kelvard
