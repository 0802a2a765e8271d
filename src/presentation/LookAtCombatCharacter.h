#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Turns about the vertical toward one of the fighters, at a limited rate.
class LookAtCombatCharacter : public platform::Component {
 public:
  enum class PlayerNumber { Player = 0, Opponent = 1 };

  PlayerNumber playerNumber = PlayerNumber::Opponent;
  float rotateSpeed = 50.0f;  // degrees per second

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
