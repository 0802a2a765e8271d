#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// A camera button of the title scene: a tap tweens the moved object (the menu
// camera) in front of its target board. Other screens reach it by sending it
// the tap message, or put the camera there at once with Jump.
class MoveCameraFrontButton : public platform::Component {
 public:
  static constexpr float kMoveSeconds = 0.5f;

  // The object moved; the button's own object when not set.
  platform::Ref<platform::GameObject> moveObject;
  // The board to move in front of.
  platform::Ref<platform::GameObject> target;
  // Added to the target's position.
  platform::Vector3 offset{0, 0, -10};
  bool inverted = false;

  MoveCameraFrontButton();

  // The tap ("OnMouseUpAsButtonCustom").
  virtual void OnMouseUpAsButtonCustom();
  // Tweens the moved object in front of targetPos; nothing without a target.
  void MoveTo(platform::GameObject* targetPos);
  // Puts the moved object in front of the target at once.
  void Jump();

  // The `menu:` trace of a camera move to a board.
  static void TraceMove(const platform::GameObject& board);

  void ApplyFields(const platform::SceneFields& fields) override;

 protected:
  platform::GameObject& MovedObject();
};

}  // namespace kelvard
