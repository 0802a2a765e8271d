#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The pointer area over the sheet's posed figure: dragging across it turns
// the figure about its own up axis.
class CharacterRotator : public platform::Component {
 public:
  bool isDragging = false;
  // Screen pixels, origin bottom left.
  platform::Vector3 lastMousePosition;
  // Degrees per pixel.
  float rotateSpeed = 1.0f;
  platform::Transform* target() const;
  void SetTarget(platform::Transform* transform);

  void OnPointerDown();
  void OnPointerUp();

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  // Whether the pointer went down on the rotator's own area this frame.
  bool PointerWentDownHere() const;

  platform::Ref<platform::GameObject> target_;
};

}  // namespace kelvard
