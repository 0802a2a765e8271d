#pragma once

#include <limits>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"

namespace platform {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// What a ray cast hit. The collider pointer is valid until the collider is
// destroyed.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

// The physics world of the running engine: gravity, the layer collision
// matrix and the queries. The world is created on first use and stepped once
// per fixed step (Time::fixedDeltaTime) after the FixedUpdate calls, followed
// by the trigger and collision calls of that step.
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int kAllLayers = ~0;
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

  static Vector3 gravity();
  static void SetGravity(Vector3 g);

  // Whether queries see triggers when they say UseGlobal (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // Rays report the first collider they enter within maxDistance whose
  // object's layer is in layerMask; a collider the ray starts inside is not
  // reported.
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers, RaycastHit* hitInfo = nullptr,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                      RaycastHit* hitInfo = nullptr,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The colliders touching or inside the sphere, in creation order.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // The layer collision matrix: objects on two ignored layers neither
  // collide nor trigger.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // The same for one pair of colliders while both stay enabled.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);

  // Steps the world by dt now (tests, tools). With autoSimulation off the
  // engine's fixed step leaves the world alone.
  static void Simulate(float dt);
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);
};

}  // namespace platform
