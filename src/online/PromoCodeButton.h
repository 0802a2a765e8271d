#pragma once

#include "career/ButtonSubscription.h"
#include "platform/engine/Component.h"

namespace kelvard {

// A 3D button of a menu scene that opens the promo code panel.
class PromoCodeButton : public platform::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  ButtonSubscription press_;
};

}  // namespace kelvard
