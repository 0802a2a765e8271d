#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class Warrior;

// Sits on the animated part of a figure and hands the attack clips' events
// to the fighter.
class WarriorAnimationMessageForwarder : public platform::Component {
 public:
  platform::Ref<Warrior> target;

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
