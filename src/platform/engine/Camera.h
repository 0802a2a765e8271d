#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

struct Ray {
  Vector3 origin;
  Vector3 direction;
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float depth = 0.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  int cullingMask = ~0;

  // The first enabled camera tagged "MainCamera" on an active object.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  Ray ScreenPointToRay(Vector3 screenPoint) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  float aspect() const;

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
