#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace kelvard {

// Turns the pointer (a touch or the mouse) seen through one camera into the
// named messages of the 3D buttons, sent to the object under the pointer:
// "OnMouseDownCustom" when a press begins on it, "OnMouseUpAsButtonCustom"
// when that press ends over the same object, "OnMouseUpCustom" when it ends
// over another one, and "OnMouseCustom" each frame the mouse is held over an
// object. No receiver is required.
class TouchToMouseEvent : public platform::Component {
 public:
  static constexpr const char* kMouseDown = "OnMouseDownCustom";
  static constexpr const char* kMouseUpAsButton = "OnMouseUpAsButtonCustom";
  static constexpr const char* kMouseUp = "OnMouseUpCustom";
  static constexpr const char* kMouse = "OnMouseCustom";
  static constexpr float kRayLength = 1000.0f;

  // The camera to look through; none means the main camera.
  platform::Ref<platform::Camera> cam;
  // The last ray of this component hit an object; owners read it to keep a
  // tap from also reaching the world behind. No ray is cast while nothing is
  // pressed, held or let go, and then it is false.
  bool isTouched = false;
  // The owner calls HandleTouch itself instead of the component each frame.
  bool callManually = false;
  // The collider the current press began on (none when it was destroyed).
  platform::Ref<platform::Collider> touchCol;
  platform::Ray ray;
  // The last hit; its collider is only good for the frame it was found in.
  platform::RaycastHit hit;

  // One pass of the pointer scheme.
  void HandleTouch();

  // The pointer position: the first touch's on touch screens, else the mouse's.
  static platform::Vector3 PointerPosition();
  // A finger is down or the primary mouse button is held.
  static bool PointerHeld();

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  bool Blocked() const;
  static bool PressBegan();
  static bool PressEnded();
};

}  // namespace kelvard
