#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Shows the running version number on the object's 3D text.
class VersionDisplay : public platform::Component {
 public:
  void Start() override;
};

}  // namespace kelvard
