#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Clears the plain settings store at its first frame: a developer's reset of
// switches, counters and markers. No shipped scene carries it.
class SettingsWiper : public platform::Component {
 public:
  void Start() override;
};

}  // namespace kelvard
