#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// Passes "OnPlayerActivate" on: to target, or to its parent object.
class ActivationForwarder : public platform::Component {
 public:
  platform::Ref<platform::GameObject> target;

  ActivationForwarder();
  void OnPlayerActivate();
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
