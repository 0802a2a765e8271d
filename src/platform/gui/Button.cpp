/*
 * Raises onClick only while the button is active, enabled and interactable.
 */
#include "platform/gui/Button.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(Button);

void Button::Click() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Raise();
}

}  // namespace platform
