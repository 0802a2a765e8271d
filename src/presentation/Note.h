#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace kelvard {

// A note for scene authors; it removes itself when the game runs.
class Note : public platform::Component {
 public:
  std::string text = "Type your note here";

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
