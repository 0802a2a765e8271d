#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace kelvard {

// A trigger volume at a cliff or platform edge: a fighter falling into it dies.
class CollisionDeath : public platform::Component {
 public:
  // The kind of fall: "cliff", "platform" or any other text.
  std::string message = "cliff";

  void OnTriggerEnter(platform::Collider& other) override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
