/*
 * Moves one object to a target's position plus an offset, either as a tween or at once. A tap
 * arrives as a message registered in the constructor, plays the click and goes on to MoveTo. Both
 * MoveTo and Jump cancel a running tween first, so the latest request decides where the object
 * ends up.
 */
#include "menus/MoveCameraFrontButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Trace.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"
#include "presentation/SoundManager.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(MoveCameraFrontButton);

MoveCameraFrontButton::MoveCameraFrontButton() {
  // The handler is virtual, so a subclass receives the tap without registering again.
  RegisterMessage(TouchToMouseEvent::kMouseUpAsButton, [this](const std::any&) { OnMouseUpAsButtonCustom(); });
}

void MoveCameraFrontButton::OnMouseUpAsButtonCustom() {
  SoundManager::PlaySound(SoundManager::SoundEffect::Click);
  MoveTo(target.get());
}

platform::GameObject& MoveCameraFrontButton::MovedObject() {
  // The fallback is stored, so moveObject stays set from the first use on.
  if (!moveObject) moveObject = platform::Ref<platform::GameObject>(gameObject());
  return *moveObject;
}

void MoveCameraFrontButton::TraceMove(const platform::GameObject& board) {
  if (platform::Trace::Enabled()) platform::Trace::Line("menu: " + board.name);
}

void MoveCameraFrontButton::MoveTo(platform::GameObject* targetPos) {
  platform::GameObject& moved = MovedObject();
  if (!targetPos) return;
  platform::Tween::Cancel(moved);
  TraceMove(*targetPos);
  // The target's position is read once: at (5, 2, 0) with the default offset the move ends at (5,
  // 2, -10), even if the target moves meanwhile.
  platform::Tween::MoveTo(moved, targetPos->transform().position() + offset, kMoveSeconds)
      .SetEase(platform::Ease::OutQuint);
}

void MoveCameraFrontButton::Jump() {
  platform::GameObject& moved = MovedObject();
  if (!target) return;
  // A tween left running would pull the object away from the position set below.
  platform::Tween::Cancel(moved);
  TraceMove(*target);
  moved.transform().SetPosition(target->transform().position() + offset);
}

void MoveCameraFrontButton::ApplyFields(const platform::SceneFields& fields) {
  if (auto* o = fields.ObjectRef("moveObject")) moveObject = platform::Ref<platform::GameObject>(*o);
  if (auto* o = fields.ObjectRef("target")) target = platform::Ref<platform::GameObject>(*o);
  fields.Get("offset", offset);
  fields.Get("inverted", inverted);
}

}  // namespace kelvard
