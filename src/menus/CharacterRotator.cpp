/*
 * Turns a target object as the pointer drags. Update looks for a press on its own area, then for a
 * release anywhere, and turns the target by the pointer's movement since the last frame.
 */
#include "menus/CharacterRotator.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/gui/RectTransform.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterRotator);

platform::Transform* CharacterRotator::target() const { return target_ ? &target_->transform() : nullptr; }

void CharacterRotator::SetTarget(platform::Transform* transform) {
  target_ = transform ? &transform->gameObject() : nullptr;
}

void CharacterRotator::OnPointerDown() {
  isDragging = true;
  lastMousePosition = platform::Input::mousePosition();
}

void CharacterRotator::OnPointerUp() { isDragging = false; }

bool CharacterRotator::PointerWentDownHere() const {
  if (!platform::Input::GetMouseButtonDown(0)) return false;
  const platform::Vector3 mouse = platform::Input::mousePosition();
  // The UI's rectangles run down from the top left; the pointer's y runs up.
  const platform::Vector2 point{mouse.x, static_cast<float>(platform::Screen::height) - mouse.y};
  // On a screen 1080 high, a pointer at y 1000 becomes 80 from the top.
  return platform::RectTransform::LayoutRectOf(gameObject()).Contains(point);
}

void CharacterRotator::Update() {
  if (PointerWentDownHere()) OnPointerDown();
  // Tested before the turn, so the frame of the release no longer rotates.
  if (isDragging && platform::Input::GetMouseButtonUp(0)) OnPointerUp();
  const platform::Vector3 mouse = platform::Input::mousePosition();
  if (isDragging) {
    if (platform::Transform* turned = target()) {
      // Moving right from x 100 to 110 at speed 1 turns by -10 degrees.
      turned->Rotate(turned->up(), -(mouse.x - lastMousePosition.x) * rotateSpeed);
    }
  }
  lastMousePosition = mouse;
}

void CharacterRotator::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("rotateSpeed", rotateSpeed);
  // A scene without a target keeps the one already set.
  if (platform::GameObject* object = fields.ObjectRef("target")) target_ = object;
}

}  // namespace kelvard
