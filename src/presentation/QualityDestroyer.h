#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Removes its object when it is created at a quality level outside
// minQuality … maxQuality. Decided once: a later change of level does not
// bring the object back.
class QualityDestroyer : public platform::Component {
 public:
  int minQuality = 0;
  int maxQuality = 5;

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
