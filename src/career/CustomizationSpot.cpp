/*
 * Opens the character sheet when the player's activation message arrives; the constructor
 * registers the handler.
 */
#include "career/CustomizationSpot.h"

#include "career/HomeGUI.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/PlayerActivation.h"

namespace kelvard {

KELVARD_COMPONENT(CustomizationSpot);

CustomizationSpot::CustomizationSpot() {
  RegisterMessage(PlayerActivation::kMessage, [this](const std::any&) { OnPlayerActivate(); });
}

void CustomizationSpot::OnPlayerActivate() {
  if (!enabled()) return;
  // The display is looked up at each activation, and without one nothing happens.
  if (HomeGUI* display = platform::GameObject::FindObjectOfType<HomeGUI>()) display->OpenSheet();
}

}  // namespace kelvard
