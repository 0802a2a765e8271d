/*
 * Turns touch messages into button events. The constructor registers the handlers, and each
 * handler ignores its message while the component is disabled.
 */
#include "presentation/GenericButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "presentation/SoundManager.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(GenericButton);

GenericButton::GenericButton() {
  // The call is virtual, so a derived button's override receives the tap although the base
  // constructor registers it.
  RegisterMessage(TouchToMouseEvent::kMouseUpAsButton, [this](const std::any&) { OnMouseUpAsButtonCustom(); });
  RegisterMessage(TouchToMouseEvent::kMouseDown, [this](const std::any&) { OnMouseDownCustom(); });
  RegisterMessage(TouchToMouseEvent::kMouseUp, [this](const std::any&) { OnMouseUpCustom(); });
}

void GenericButton::PlayClick() { SoundManager::PlaySound(SoundManager::SoundEffect::Click); }

void GenericButton::OnMouseUpAsButtonCustom() {
  if (!enabled()) return;
  if (sound) PlayClick();
  OnButtonPress.Raise(*this);
  // Checked after OnButtonPress has run, so a press handler that changes message affects what is
  // sent here.
  if (!OnButtonSendMessage.empty() && !message.empty()) OnButtonSendMessage.Raise(*this, message);
}

void GenericButton::OnMouseDownCustom() {
  if (!enabled()) return;
  OnButtonDown.Raise(*this);
}

void GenericButton::OnMouseUpCustom() {
  if (!enabled()) return;
  if (sound) PlayClick();
  OnButtonUp.Raise(*this);
}

void GenericButton::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("message", message);
  fields.Get("sound", sound);
}

}  // namespace kelvard
