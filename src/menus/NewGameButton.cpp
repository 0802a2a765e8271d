/*
 * Chooses between two boards at the moment of the tap and leaves the camera move itself to the
 * inherited MoveTo.
 */
#include "menus/NewGameButton.h"

#include "menus/MainMenu.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(NewGameButton);

void NewGameButton::OnMouseUpAsButtonCustom() {
  SoundManager::PlaySound(SoundManager::SoundEffect::ClickBig);
  MoveTo(MainMenu::HasLivingCharacter() ? target.get() : newGameMenu.get());
}

void NewGameButton::ApplyFields(const platform::SceneFields& fields) {
  // The base call reads target, moveObject and offset, which MoveTo needs.
  MoveCameraFrontButton::ApplyFields(fields);
  if (auto* o = fields.ObjectRef("newGameMenu")) newGameMenu = platform::Ref<platform::GameObject>(*o);
}

}  // namespace kelvard
