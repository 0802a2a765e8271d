#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "presentation/CameraCharacterZoom.h"
#include "presentation/CameraFollowCharacter.h"
#include "presentation/CameraTopView.h"

namespace kelvard {

// The region camera's mode switch: exactly one of its three behaviours (top
// view, following the figure, close-up) is enabled, and each mode sets the
// game state that goes with it.
class CameraController : public platform::Component {
 public:
  enum class Mode { CharacterFollow = 0, CharacterZoom = 1, TopView = 2 };

  platform::Ref<CameraCharacterZoom> characterZoom;
  platform::Ref<CameraFollowCharacter> characterFollow;
  platform::Ref<CameraTopView> topView;
  Mode mode = Mode::TopView;
  Mode lastMode = Mode::TopView;

  // Top view; the game goes to Play.
  void TopView();
  // Following the figure (a new one when given); the game goes to Play.
  void Follow();
  void Follow(platform::GameObject& target);
  // Close-up of a character (a new one when given); the game goes to
  // Uninteractive. UnZoom returns to the mode before.
  void Zoom(platform::GameObject* target);
  void UnZoom();

  static const char* ModeName(Mode m);

  void Start() override;

 private:
  void Use(Mode newMode);
  bool announced_ = false;
};

}  // namespace kelvard
