/*
 * Turns a tap into resuming the saved game: the handler registered in the constructor shows the
 * loading screen, disables the button and schedules Load.
 */
#include "menus/StartGameButton.h"

#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/LoadingScreen.h"
#include "presentation/SoundManager.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(StartGameButton);

StartGameButton::StartGameButton() {
  RegisterMessage(TouchToMouseEvent::kMouseUpAsButton, [this](const std::any&) { OnMouseUpAsButtonCustom(); });
}

void StartGameButton::OnMouseUpAsButtonCustom() {
  // The loading flag is shared, so a load begun elsewhere blocks the tap as well.
  if (LoadingScreen::loading || !enabled()) return;
  SoundManager::PlaySound(SoundManager::SoundEffect::ClickBig);
  LoadingScreen::SetLoading(true, std::string(kLoadingText));
  SetEnabled(false);
  Invoke("Load", kLoadDelaySeconds, [this] { Load(); });
}

void StartGameButton::Load() { Player::ContinueGame(); }

}  // namespace kelvard
