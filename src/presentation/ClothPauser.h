#pragma once

#include "platform/engine/Cloth.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The cloth of its object moves only at quality levels above 1, and never
// while the game is paused.
class ClothPauser : public platform::Component {
 public:
  platform::Ref<platform::Cloth> cloth;

  void Start() override;
  void OnDestroy() override;

 private:
  void ApplyLevel();
  platform::EventSubscription<> qualityChanged_;
  platform::EventSubscription<bool> paused_;
};

}  // namespace kelvard
