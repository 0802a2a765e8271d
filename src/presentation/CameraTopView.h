#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Collider.h"

namespace kelvard {

// The region map seen from above: dragging pans it (with a glide after a
// flick), pinching or the keypad's plus and minus zoom it, the camera tilts
// from 45 degrees at its lowest to 75 at its highest, and a short tap on a
// scene object activates it (HandleTaps).
class CameraTopView : public platform::Component {
 public:
  static constexpr int maxTouchMemories = 6;
  static constexpr float kTapSeconds = 0.5f;
  static constexpr float kTapRayLength = 500.0f;
  static constexpr float kGroundRayLength = 100.0f;

  float minHeight = 5.0f;
  float maxHeight = 20.0f;
  float currentHeight = 10.0f;
  float moveSpeed = 0.0045f;  // world units per pixel of drag and per unit of height
  float zoomSpeedPinch = 5.0f;
  float zoomSpeedKeyboard = 5.0f;
  platform::Vector3 cameraEuler{45, 0, 0};
  platform::Vector3 cameraMaxEuler{75, 0, 0};
  // The allowed x (first) and z (second) of the camera.
  platform::Vector2 minPos;
  platform::Vector2 maxPos;
  platform::Ref<platform::Collider> ground;
  float groundHeight = 0.0f;
  // Where the camera stands before the pull-back of the lower heights.
  platform::Vector3 position;

  platform::Vector3 lastTouchPos;
  std::vector<platform::Vector3> touchMemory;
  platform::Vector3 momentum;
  float momentumReductionRate = 2500.0f;  // pixels per second per second
  float lastPinch = -1.0f;

  platform::Ref<platform::Collider> touchCol;
  float touchTime = 0.0f;

  // Tap detection; the region's head-up display calls it each frame while the
  // camera is in the top view and none of its own controls is touched.
  void HandleTaps();
  // Moves the camera along its viewing direction (positive: forward and down).
  void Zoom(float amount);

  void OnEnable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void MeasureGround();
  void DragAndGlide();
  void KeyboardZoom();
  void Pinch();
  void Place();
};

}  // namespace kelvard
