#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// A light on a scene object. The renderer lights the scene with the first
// enabled directional light (shining along its object's forward axis) and
// that light's ambient term; a scene without one gets a soft daylight.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  // The light every surface gets from all around (the scene's ambient).
  Color ambient{0.42f, 0.42f, 0.46f, 1.0f};

  // The light's colour scaled by its intensity.
  Color EffectiveColor() const { return {color.r * intensity, color.g * intensity, color.b * intensity, color.a}; }
  // The direction the light shines to.
  Vector3 direction() const;

  // The light the scene is drawn with, or null.
  static const Light* SceneLight();

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
