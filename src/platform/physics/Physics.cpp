/*
 * Gives game code a static front to the physics world of the running engine. Calls look the world
 * up first; with no engine, setters do nothing, queries come back empty and getters answer fixed
 * defaults. The ray overloads only rearrange their arguments and meet in one function per kind of
 * query, which hands on to the world.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

using physics_detail::PhysicsWorld;

namespace {
// Queries without a running engine find nothing.
PhysicsWorld* World() { return Engine::HasCurrent() ? &PhysicsWorld::Get() : nullptr; }
}  // namespace

// Null without a collider and for a static one.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

Vector3 Physics::gravity() {
  PhysicsWorld* w = World();
  // Without an engine the answer is the fixed default, and no world is created for the asking.
  return w ? w->gravity() : Vector3{0.0f, -9.81f, 0.0f};
}

void Physics::SetGravity(Vector3 g) {
  if (PhysicsWorld* w = World()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = World();
  return w ? w->queriesHitTriggers : true;
}

void Physics::SetQueriesHitTriggers(bool hit) {
  if (PhysicsWorld* w = World()) w->queriesHitTriggers = hit;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit* hitInfo,
                      QueryTriggerInteraction triggers) {
  // On a miss hitInfo is left as it was, so read it only after a true result.
  PhysicsWorld* w = World();
  return w && w->Raycast(origin, direction, maxDistance, layerMask, triggers, hitInfo);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // Passing the address picks the pointer overload above; a reference would call this one again.
  return Raycast(origin, direction, maxDistance, layerMask, &hitInfo, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit* hitInfo,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, hitInfo, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, &hitInfo, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsWorld* w = World();
  return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsWorld* w = World()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

// False also for a layer outside 0 to 31.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsWorld* w = World();
  return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // Both colliders must be registered; the world logs a warning otherwise, and forgets the pair
  // when either leaves.
  if (PhysicsWorld* w = World()) w->IgnoreCollision(a, b, ignore);
}

void Physics::Simulate(float dt) {
  // Runs whether or not autoSimulation is on; a dt of zero or less, or a call from inside a step,
  // does nothing.
  if (PhysicsWorld* w = World()) w->Step(dt);
}

bool Physics::autoSimulation() {
  PhysicsWorld* w = World();
  // Without an engine this reads true.
  return !w || w->autoSimulation;
}

void Physics::SetAutoSimulation(bool on) {
  if (PhysicsWorld* w = World()) w->autoSimulation = on;
}

}  // namespace platform
