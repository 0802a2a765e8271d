/*
 * Switches between three camera behaviours on the same object. Each public mode method calls Use,
 * which turns the other behaviours off and records the mode, then enables its own and sets the
 * game state. A behaviour or Game instance that does not exist is skipped, while the mode still
 * changes.
 */
#include "presentation/CameraController.h"

#include <string>

#include "career/Region.h"
#include "core/Game.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Trace.h"

namespace kelvard {

KELVARD_COMPONENT(CameraController);

const char* CameraController::ModeName(Mode m) {
  switch (m) {
    case Mode::CharacterFollow:
      return "CharacterFollow";
    case Mode::CharacterZoom:
      return "CharacterZoom";
    case Mode::TopView:
      return "TopView";
  }
  return "TopView";
}

void CameraController::Start() {
  characterZoom = GetComponent<CameraCharacterZoom>();
  characterFollow = GetComponent<CameraFollowCharacter>();
  topView = GetComponent<CameraTopView>();
  // In other regions the behaviours stay as the scene enabled them until a mode method is called.
  if (Region::current == RegionId::Home) TopView();
}

void CameraController::Use(Mode newMode) {
  // Disable first, so the behaviour that comes on starts from the others' last pose.
  if (characterZoom && newMode != Mode::CharacterZoom) characterZoom->SetEnabled(false);
  if (characterFollow && newMode != Mode::CharacterFollow) characterFollow->SetEnabled(false);
  if (topView && newMode != Mode::TopView) topView->SetEnabled(false);
  // The mode field already starts as TopView, so announced_ is what gets a first switch to TopView
  // traced.
  if (newMode != mode || !announced_) platform::Trace::Line(std::string("camera: ") + ModeName(newMode));
  announced_ = true;
  mode = newMode;
}

void CameraController::TopView() {
  Use(Mode::TopView);
  if (topView) topView->SetEnabled(true);
  if (Game* game = Game::Instance()) game->SetState(Gamestate::Play);
}

void CameraController::Follow() {
  Use(Mode::CharacterFollow);
  if (characterFollow) characterFollow->SetEnabled(true);
  if (Game* game = Game::Instance()) game->SetState(Gamestate::Play);
}

void CameraController::Follow(platform::GameObject& target) {
  if (characterFollow) {
    // Set before Follow() enables the behaviour, because its OnEnable jumps to whatever target it
    // holds then.
    characterFollow->target = &target;
    // Already following: jump to the new figure as enabling would.
    if (characterFollow->isActiveAndEnabled()) characterFollow->JumpToTarget();
  }
  Follow();
}

void CameraController::Zoom(platform::GameObject* target) {
  // Saved before Use overwrites mode, as UnZoom reads it to choose the way back.
  lastMode = mode;
  Use(Mode::CharacterZoom);
  if (characterZoom) {
    // A null target keeps the character of the close-up before.
    if (target) characterZoom->target = target;
    characterZoom->SetEnabled(true);
  }
  if (Game* game = Game::Instance()) game->SetState(Gamestate::Uninteractive);
}

void CameraController::UnZoom() {
  if (lastMode == Mode::CharacterFollow) {
    Follow();
  } else {
    TopView();
  }
}

}  // namespace kelvard
