#pragma once

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Physics.h"
#include "presentation/FollowTarget.h"

namespace kelvard {

// A column of 3D buttons scrolled by dragging over this object's collider:
// the column (objectParent) follows the finger's height within origPos …
// origPos + moveLimit and, with physics, glides on after a fling.
class DragArea : public platform::Component {
 public:
  static constexpr float kRayLength = 30.0f;
  static constexpr float kFlingDrag = 8.0f;

  float moveForce = 1.0f;
  platform::Ref<FollowTarget> follower;
  bool usePhysics = true;
  // The main camera when not set.
  platform::Ref<platform::Camera> menuCamera;
  // The moving column that carries the buttons; made when not set.
  platform::Ref<platform::GameObject> objectParent;
  float moveLimit = 0.0f;
  float origPos = 0.0f;
  platform::Ray ray;
  platform::RaycastHit hit;
  bool didHitLastFrame = false;
  platform::Vector3 lastHitPos;
  platform::Vector3 lastMoveDelta;

  // Sizes the area for a list and sets the scroll range.
  void Init(float areaSize, float newMoveLimit);

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Drag(float& y);
};

}  // namespace kelvard
