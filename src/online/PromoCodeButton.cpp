/*
 * Opens the promo code panel when the GenericButton on the same object is pressed, listening only
 * between OnEnable and OnDisable; without such a button it does nothing.
 */
#include "online/PromoCodeButton.h"

#include "online/PromoCodeValidationView.h"
#include "platform/engine/ComponentRegistry.h"
#include "presentation/GenericButton.h"

namespace kelvard {

KELVARD_COMPONENT(PromoCodeButton);

void PromoCodeButton::OnEnable() {
  if (auto* button = GetComponent<GenericButton>()) {
    press_ = ButtonSubscription(*button, [](GenericButton&) { PromoCodeValidationView::Open(); });
  }
}

void PromoCodeButton::OnDisable() { press_.Reset(); }

}  // namespace kelvard
