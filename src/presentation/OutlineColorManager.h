#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace kelvard {

// Flashes a tapped object's outline ("_OutlineColor"): on "Pulse" it jumps
// to colorb and fades back to colora over pulseTime. Only above quality
// level 1; below, the outline keeps its colour.
class OutlineColorManager : public platform::Component {
 public:
  static constexpr const char* kOutlineColor = "_OutlineColor";
  static constexpr int kMinQuality = 2;

  platform::Ref<platform::Renderer> objectRenderer;  // its own when not set
  float pulseTime = 3.0f;
  platform::Color colora = platform::Color::black();
  platform::Color colorb{1, 0, 0, 1};
  float timer = 0.0f;

  OutlineColorManager();

  void Pulse();
  void Reset();

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
