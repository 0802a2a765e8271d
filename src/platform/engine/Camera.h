#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

struct Ray {
  Vector3 origin;
  Vector3 direction;
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// What a camera does to the picture before it draws (the engine's numbers).
// There is no sky: Skybox clears like SolidColor.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
 public:
  ~Camera() override;

  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float depth = 0.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  int cullingMask = ~0;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;

  // The first enabled camera tagged "MainCamera" on an active object, from
  // the engine's list of enabled cameras.
  static Camera* main();
  // The enabled cameras on active objects, in the order they were enabled.
  static std::vector<Camera*> allCameras();

  Ray ScreenPointToRay(Vector3 screenPoint) const;
  // Screen points are pixels from the bottom left, z the distance in front
  // of the camera; viewport points the same in 0..1 of the screen.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;
  Vector3 ViewportToScreenPoint(Vector3 viewportPoint) const;
  Vector3 ScreenToViewportPoint(Vector3 screenPoint) const;
  float aspect() const;

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
