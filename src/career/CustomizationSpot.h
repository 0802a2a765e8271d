#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// The place in a region where the character is dressed: reaching it opens
// the character sheet, as the display's customise button does.
class CustomizationSpot : public platform::Component {
 public:
  CustomizationSpot();
  void OnPlayerActivate();
};

}  // namespace kelvard
