/*
 * Pans and zooms a camera over the ground by pointer, keys and pinch. The input steps change only
 * position and currentHeight; Place then limits them and writes the transform, tilting the view
 * with height. Update does this only while the game is in Play and not paused. HandleTaps is a
 * separate path that turns a short press and release on one collider into an activation.
 */
#include "presentation/CameraTopView.h"

#include "core/Game.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "presentation/PlayerActivation.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(CameraTopView);

using platform::Input;
using platform::Time;
using platform::TouchPhase;
using platform::Vector3;

void CameraTopView::OnEnable() {
  transform().localRotation = platform::Quaternion::Euler(cameraEuler);
  // Panning goes on from where the camera stands now, not from where this view last left it.
  position = transform().position();
}

void CameraTopView::Update() {
  const Game* game = Game::Instance();
  if (!game || game->State() != Gamestate::Play || Game::IsPaused()) return;
  // The ground height comes first because zooming and placing both count from it, and Place comes
  // last so that it limits the result of every input.
  MeasureGround();
  DragAndGlide();
  KeyboardZoom();
  Pinch();
  Place();
}

void CameraTopView::MeasureGround() {
  if (!ground) return;
  platform::RaycastHit hit;
  const platform::Ray down{transform().position(), -Vector3::up()};
  // A miss, or no ground at all, keeps the last known height.
  if (ground->Raycast(down, hit, kGroundRayLength)) groundHeight = hit.point.y;
}

void CameraTopView::DragAndGlide() {
  const float dt = Time::deltaTime;
  if (Input::touchCount() == 2) {
    // A pinch that ends with one finger: pan on from the remaining one.
    const platform::Touch first = Input::GetTouch(0);
    const platform::Touch second = Input::GetTouch(1);
    const bool firstEnds = first.phase == TouchPhase::Ended;
    const bool secondEnds = second.phase == TouchPhase::Ended;
    if (firstEnds != secondEnds) {
      const platform::Vector2 stays = firstEnds ? second.position : first.position;
      // The next one-finger frame measures its drag from here; with the old point the view would
      // jump by the distance between the fingers.
      lastTouchPos = {stays.x, stays.y, 0.0f};
    }
    return;
  }
  if (Input::touchCount() > 2) return;
  const Vector3 pointer = TouchToMouseEvent::PointerPosition();
  const bool down = Input::touchCount() == 1 ? Input::GetTouch(0).phase == TouchPhase::Began : Input::GetMouseButtonDown(0);
  const bool up = Input::touchCount() == 1 ? Input::GetTouch(0).phase == TouchPhase::Ended : Input::GetMouseButtonUp(0);
  const bool held = Input::touchCount() == 1 ? !up : Input::GetMouseButton(0);
  if (down) {
    touchMemory.clear();
    momentum = {};
  } else if (up) {
    // A pointer that rested in its last remembered frame was not flicked, so the view stops
    // without a glide.
    if (!touchMemory.empty() && touchMemory.back() == Vector3{}) {
      momentum = {};
    } else {
      Vector3 sum;
      for (const Vector3& v : touchMemory) sum += v;
      // Dividing by the full maximum rather than the stored count weakens short flicks: with a
      // maximum of 5, two samples of 100 give 200 * 0.5 / 5 = 20.
      momentum = sum * 0.5f / static_cast<float>(maxTouchMemories);
    }
  }
  if (held) {
    // On the frame of the press lastTouchPos may still belong to an earlier touch, so dragging
    // starts one frame later.
    if (!down) {
      // Subtracting moves the camera against the pointer, so the ground seems to follow it. The
      // factor currentHeight makes the same drag cover more ground from higher up.
      position.x -= (pointer.x - lastTouchPos.x) * moveSpeed * currentHeight;
      position.z -= (pointer.y - lastTouchPos.y) * moveSpeed * currentHeight;
      // A frame without elapsed time gives no velocity to remember.
      if (dt > 0.0f) {
        touchMemory.push_back((pointer - lastTouchPos) / dt);
        if (static_cast<int>(touchMemory.size()) > maxTouchMemories) touchMemory.erase(touchMemory.begin());
      }
    }
  } else {
    position.x -= momentum.x * moveSpeed * currentHeight * dt;
    position.z -= momentum.y * moveSpeed * currentHeight * dt;
    const float speed = momentum.magnitude();
    // Speed falls at a steady rate and stops at zero: 20 with a rate of 50 over 0.1 seconds
    // becomes 15, and the vector is scaled by 0.75. The test below avoids a division by zero.
    const float slower = std::max(0.0f, speed - momentumReductionRate * dt);
    momentum = speed > 0.0f ? momentum * (slower / speed) : Vector3{};
  }
  lastTouchPos = pointer;
}

void CameraTopView::KeyboardZoom() {
  const float step = Time::deltaTime * zoomSpeedKeyboard;
  if (Input::GetKey(platform::KeyCode::KeypadMinus)) Zoom(step);
  if (Input::GetKey(platform::KeyCode::KeypadPlus)) Zoom(-step);
}

void CameraTopView::Pinch() {
  if (Input::touchCount() != 2) {
    // A negative value marks that no pinch is under way, so the first two-finger frame only
    // records the distance and does not zoom.
    lastPinch = -1.0f;
    return;
  }
  const float p = (Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude();
  if (lastPinch >= 0.0f) Zoom((lastPinch - p) * zoomSpeedPinch);
  lastPinch = p;
}

void CameraTopView::Place() {
  // The share is 0 at minHeight and 1 at maxHeight, and blends the two camera angles; maxHeight
  // must be above minHeight.
  const float f = platform::math::Clamp01((currentHeight - minHeight) / (maxHeight - minHeight));
  transform().SetEulerAngles(cameraEuler + (cameraMaxEuler - cameraEuler) * f);
  position.y = currentHeight + groundHeight;
  // The limits are flat vectors: their y bounds the world's z.
  position.x = platform::math::Clamp(position.x, minPos.x, maxPos.x);
  position.z = platform::math::Clamp(position.z, minPos.y, maxPos.y);
  // The shift back along z is 0 at maxHeight and grows as the camera sinks: 4 units lower gives 3
  // units back. It goes into the transform only, since adding it to position would pile it up each
  // frame.
  transform().SetPosition(position + Vector3::forward() * (0.75f * (currentHeight - maxHeight)));
}

void CameraTopView::Zoom(float amount) {
  // At a height limit the whole step is refused, because moving along the view direction would
  // otherwise still slide the camera sideways over the ground.
  if (!((amount < 0.0f && currentHeight < maxHeight) || (amount > 0.0f && currentHeight > minHeight))) return;
  position += transform().forward() * amount;
  // The height follows from how far the step moved the camera vertically, so a slanted view
  // changes it by less than amount.
  currentHeight = platform::math::Clamp(position.y - groundHeight, minHeight, maxHeight);
}

void CameraTopView::HandleTaps() {
  const bool down = Input::touchCount() > 0 ? Input::GetTouch(0).phase == TouchPhase::Began : Input::GetMouseButtonDown(0);
  const bool up = Input::touchCount() > 0 ? Input::GetTouch(0).phase == TouchPhase::Ended : Input::GetMouseButtonUp(0);
  // Nothing pressed, held or let go: no tap to follow, and the ray is not cast.
  if (!down && !up && !TouchToMouseEvent::PointerHeld()) return;
  const platform::Camera* camera = platform::Camera::main();
  platform::RaycastHit hit;
  bool hits = false;
  if (camera) {
    const platform::Ray ray = camera->ScreenPointToRay(TouchToMouseEvent::PointerPosition());
    hits = platform::Physics::Raycast(ray, hit, kTapRayLength, platform::Physics::kAllLayers);
  }
  const platform::Ref<platform::Collider> hitCol(hits ? hit.collider : nullptr);
  if (hitCol && down) {
    touchCol = hitCol;
    // The clock restarts only when a press hits a collider; held frames add to it, and the release
    // compares the total with kTapSeconds.
    touchTime = 0.0f;
  } else if (TouchToMouseEvent::PointerHeld() && !up) {
    touchTime += Time::deltaTime;
  } else if (up) {
    // A destroyed press counts as none and activates nothing.
    if (hitCol && touchCol && touchTime < kTapSeconds && hitCol == touchCol) PlayerActivation::SendTo(*touchCol);
    touchCol = nullptr;
  }
}

void CameraTopView::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("minHeight", minHeight);
  fields.Get("maxHeight", maxHeight);
  fields.Get("currentHeight", currentHeight);
  fields.Get("moveSpeed", moveSpeed);
  fields.Get("zoomSpeedPinch", zoomSpeedPinch);
  fields.Get("zoomSpeedKeyboard", zoomSpeedKeyboard);
  fields.Get("cameraEuler", cameraEuler);
  fields.Get("cameraMaxEuler", cameraMaxEuler);
  fields.Get("minPos", minPos);
  fields.Get("maxPos", maxPos);
  // This may be null; MeasureGround then leaves groundHeight alone.
  ground = fields.ComponentRef<platform::Collider>("ground");
  fields.Get("momentumReductionRate", momentumReductionRate);
}

}  // namespace kelvard
