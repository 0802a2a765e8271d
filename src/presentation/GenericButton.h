#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace kelvard {

// A 3D button: an object with a collider that answers the touch messages of
// TouchToMouseEvent with events for the screen that owns it. A tap raises
// OnButtonPress (and OnButtonSendMessage with `message`); a press raises
// OnButtonDown; a release away from the button raises OnButtonUp. Screens
// subscribe while they are enabled.
class GenericButton : public platform::Component {
 public:
  using ButtonPressHandler = std::function<void(GenericButton& sender)>;
  using SendMessageHandler = std::function<void(GenericButton& sender, const std::string& message)>;

  // Handed to OnButtonSendMessage; nothing is sent while it is empty.
  std::string message;
  // Play the click on release.
  bool sound = true;

  platform::Event<GenericButton&> OnButtonPress;
  platform::Event<GenericButton&> OnButtonDown;
  platform::Event<GenericButton&> OnButtonUp;
  platform::Event<GenericButton&, const std::string&> OnButtonSendMessage;

  GenericButton();

  // The tap ("OnMouseUpAsButtonCustom"); special buttons extend it and call this one.
  virtual void OnMouseUpAsButtonCustom();
  void OnMouseDownCustom();
  void OnMouseUpCustom();

  // The button click, shared by every 3D button.
  static void PlayClick();

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
