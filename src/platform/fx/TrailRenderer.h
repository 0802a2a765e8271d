#pragma once

#include <deque>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// A trail behind a moving object as state: the points it passed through in
// the last `time` seconds while emitting. The desktop may draw it; tests and
// the game read it. Switching the component off hides the trail; emitting
// off stops adding points and lets the trail fade out.
class TrailRenderer final : public Component {
 public:
  float time = 5.0f;  // seconds a point stays
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  float minVertexDistance = 0.1f;
  bool emitting = true;

  struct Point {
    Vector3 position;
    float bornAt;
  };

  int positionCount() const { return static_cast<int>(points_.size()); }
  const std::deque<Point>& points() const { return points_; }
  void Clear() { points_.clear(); }

  void LateUpdate() override;
  void OnDisable() override { Clear(); }
  void ApplyFields(const SceneFields& fields) override;

 private:
  std::deque<Point> points_;
  float clock_ = 0.0f;
};

}  // namespace platform
