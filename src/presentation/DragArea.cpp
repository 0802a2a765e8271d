/*
 * Scrolls a column of objects with the pointer. Start finds or makes the column, gives it a body,
 * parents it to this area and lets Init set size and range. FixedUpdate then does the scrolling:
 * Drag adds pointer movement to the height while held, a release turns the last movement into a
 * push, and the result is clamped. LateUpdate removes the sideways drift and tilt that physics may
 * add. didHitLastFrame ties these steps together, marking a drag in progress.
 */
#include "presentation/DragArea.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(DragArea);

using platform::Vector3;

void DragArea::Start() {
  if (!objectParent) objectParent = &platform::GameObject::Create("objectParent");
  if (!menuCamera) menuCamera = platform::Camera::main();
  auto* body = objectParent->GetComponent<platform::Rigidbody>();
  if (!body) body = &objectParent->AddComponent<platform::Rigidbody>();
  body->useGravity = false;
  // Without physics the body is kinematic, so forces and collisions do not move the column.
  body->isKinematic = !usePhysics;
  if (usePhysics) body->drag = kFlingDrag;
  objectParent->transform().SetParent(&transform());
  origPos = transform().localPosition.y;
  Init(10.0f, 4.0f);
  if (follower) follower->target = objectParent;
}

// origPos must hold the area's current height on entry, which is why Start records it first. From
// height 0 and scale 4, a size of 10 moves the centre to -3; with a unit-high shape the top stays
// at 2.
void DragArea::Init(float areaSize, float newMoveLimit) {
  platform::Transform& area = transform();
  // Grow downwards: the top edge stays where it was.
  area.localPosition.y = origPos - (areaSize - area.localScale.y) / 2.0f;
  area.localScale.y = areaSize;
  if (objectParent) {
    platform::Transform& column = objectParent->transform();
    column.localPosition = {0.0f, -areaSize / 2.0f, area.localPosition.z};
    column.SetRotation(area.rotation());
  }
  origPos = area.localPosition.y;
  moveLimit = newMoveLimit;
  if (follower) {
    follower->offset.y = newMoveLimit / 2.0f + 2.0f;
    follower->offset.z = -0.55f;
    follower->target = objectParent;
  }
}

void DragArea::Drag(float& y) {
  auto* area = GetComponent<platform::Collider>();
  platform::Camera* camera = menuCamera.get();
  if (!area || !camera) {
    didHitLastFrame = false;
    return;
  }
  ray = camera->ScreenPointToRay(TouchToMouseEvent::PointerPosition());
  if (!area->Raycast(ray, hit, kRayLength)) {
    didHitLastFrame = false;
    return;
  }
  // Stops any glide, which would otherwise add to the finger's movement.
  if (usePhysics) {
    if (auto* body = objectParent->GetComponent<platform::Rigidbody>()) body->SetVelocity({});
  }
  const Vector3 p = hit.point - transform().position();
  // The first hit only sets the reference point, or the column would jump; hits at 1.0 and then
  // 1.2 raise y by 0.2.
  if (didHitLastFrame) {
    lastMoveDelta = p - lastHitPos;
    y += lastMoveDelta.y;
  } else {
    lastMoveDelta = {};
  }
  lastHitPos = p;
  didHitLastFrame = true;
}

void DragArea::FixedUpdate() {
  if (!objectParent) return;
  platform::Transform& column = objectParent->transform();
  float y = column.localPosition.y;
  if (TouchToMouseEvent::PointerHeld()) {
    Drag(y);
  } else {
    // The flag survives only into the first step after release, so the push is given once; a
    // pointer that left the area before release gives none.
    if (didHitLastFrame && usePhysics) {
      if (auto* body = objectParent->GetComponent<platform::Rigidbody>()) {
        body->AddForce(lastMoveDelta * moveForce, platform::ForceMode::VelocityChange);
      }
    }
    didHitLastFrame = false;
  }
  const float upper = origPos + moveLimit;
  if (y < origPos) {
    y = origPos;
  } else if (y > upper) {
    y = upper;
  }
  column.localPosition.y = y;
}

void DragArea::LateUpdate() {
  if (!usePhysics || !objectParent) return;
  platform::Transform& column = objectParent->transform();
  column.localPosition = {0.0f, column.localPosition.y, transform().localPosition.z};
  column.localRotation = platform::Quaternion::Euler(0.0f, column.localRotation.eulerAngles().y, 0.0f);
}

void DragArea::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("moveForce", moveForce);
  follower = fields.ComponentRef<FollowTarget>("follower");
  fields.Get("usePhysics", usePhysics);
  menuCamera = fields.ComponentRef<platform::Camera>("menuCamera");
  objectParent = fields.ObjectRef("objectParent");
  fields.Get("moveLimit", moveLimit);
}

}  // namespace kelvard
