#include "presentation/TouchToMouseEvent.h"

#include <utility>

#include "career/AdventureList.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(TouchToMouseEvent);

using platform::Input;
using platform::TouchPhase;

platform::Vector3 TouchToMouseEvent::PointerPosition() {
  if (Input::touchCount() > 0) {
    const platform::Vector2 p = Input::GetTouch(0).position;
    return {p.x, p.y, 0.0f};
  }
  return Input::mousePosition();
}

bool TouchToMouseEvent::PointerHeld() { return Input::touchCount() > 0 || Input::GetMouseButton(0); }

bool TouchToMouseEvent::PressBegan() {
  return (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) || Input::GetMouseButtonDown(0);
}

bool TouchToMouseEvent::PressEnded() {
  // A cancelled touch is not a release: it sends nothing.
  return (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Ended) || Input::GetMouseButtonUp(0);
}

bool TouchToMouseEvent::Blocked() const {
  if (!ScreenManager::RenderOnGUI) return true;
  const ModalDialogManager* dialogs = ModalDialogManager::Instance();
  return dialogs && dialogs->IsVisible();
}

void TouchToMouseEvent::Update() {
  if (!callManually) HandleTouch();
}

void TouchToMouseEvent::HandleTouch() {
  // While another screen holds the drawing lock or a popup is up, taps reach
  // no 3D object and isTouched keeps what it was.
  if (Blocked()) return;
  platform::Camera* camera = cam ? cam.get() : platform::Camera::main();
  isTouched = false;
  if (LoadingScreen::loading || !camera) return;
  if (const AdventureList* list = AdventureList::Instance(); list && list->IsMouseOver()) return;
  // With no finger down and no mouse button pressed, held or let go there is
  // nothing to send, and nothing reads the hover: the ray is not cast.
  if (!PointerHeld() && !PressBegan() && !PressEnded()) return;

  const platform::Vector3 pointer = PointerPosition();
  ray = camera->ScreenPointToRay(pointer);
  hit = {};
  if (!platform::Physics::Raycast(ray, hit, kRayLength, platform::Physics::kAllLayers)) return;
  isTouched = true;
  const platform::Ref<platform::Collider> hitCol(hit.collider);
  if (!hitCol || hitCol->destroyRequested()) return;

  if (PressBegan()) {
    touchCol = hitCol;
    touchCol->gameObject().SendMessage(kMouseDown);
    return;
  }
  if (touchCol && PressEnded()) {
    // Take the press first: a receiver may start the next one.
    const platform::Ref<platform::Collider> pressed = std::exchange(touchCol, nullptr);
    pressed->gameObject().SendMessage(pressed == hitCol ? kMouseUpAsButton : kMouseUp);
    return;
  }
  // A held mouse, never a finger: the desktop's mouse also arrives as the first
  // touch, a phone's finger only as a touch (it never presses the mouse button).
  if (Input::GetMouseButton(0) && Input::touchCount() <= 1) hitCol->gameObject().SendMessage(kMouse);
}

void TouchToMouseEvent::ApplyFields(const platform::SceneFields& fields) {
  cam = fields.ComponentRef<platform::Camera>("cam");
  fields.Get("callManually", callManually);
}

}  // namespace kelvard
