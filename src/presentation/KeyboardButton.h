#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Input.h"

namespace kelvard {

// One key of the on-screen keyboard: a tap on it raises OnPress with its key.
class KeyboardButton : public platform::Component {
 public:
  using PressHandler = std::function<void(platform::KeyCode key)>;

  // None: the button is no key and does nothing.
  platform::KeyCode key = platform::KeyCode::None;
  platform::Event<platform::KeyCode> OnPress;

  KeyboardButton();
  void OnMouseUpAsButtonCustom();

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
