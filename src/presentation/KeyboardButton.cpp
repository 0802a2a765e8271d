/*
 * Turns a tap message on a key into a click sound and an OnPress event that carries the key.
 */
#include "presentation/KeyboardButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/KeyNames.h"
#include "presentation/GenericButton.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(KeyboardButton);

KeyboardButton::KeyboardButton() {
  RegisterMessage(TouchToMouseEvent::kMouseUpAsButton, [this](const std::any&) { OnMouseUpAsButtonCustom(); });
}

void KeyboardButton::OnMouseUpAsButtonCustom() {
  // Checked before the sound, so a key that nobody listens to stays silent.
  if (!enabled() || key == platform::KeyCode::None || OnPress.empty()) return;
  GenericButton::PlayClick();
  OnPress.Raise(key);
}

void KeyboardButton::ApplyFields(const platform::SceneFields& fields) {
  // A key by its name ("A", "Backspace") or by its number.
  if (const platform::Json* v = fields.Find("key"); v && v->is_string()) {
    // A name that cannot be parsed gives None, which makes the button do nothing.
    key = platform::KeyNames::Parse(v->get<std::string>()).value_or(platform::KeyCode::None);
  } else {
    fields.GetEnum("key", key);
  }
}

}  // namespace kelvard
