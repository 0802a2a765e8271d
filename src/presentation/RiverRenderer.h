#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kelvard {

// Flowing water: scrolls the picture of its renderer's own material.
class RiverRenderer : public platform::Component {
 public:
  platform::Vector2 speed;
  platform::Vector2 offset;

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
