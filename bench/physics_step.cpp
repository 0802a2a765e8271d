// One physics step of an arena fight: two capsule fighters (character
// controllers on kinematic bodies, with trigger hit boxes, weapons and
// shields), the arena floor, zones and cliff volumes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace platform;

// The position is set after the parenting, so with a parent it is an offset in the parent's space,
// as for a weapon on a fighter. The object comes back by reference so that a caller can still set
// its layer.
GameObject& Box(const std::string& name, Vector3 position, Vector3 size, bool trigger, GameObject* parent = nullptr) {
  GameObject& o = GameObject::Create(name);
  if (parent) o.transform().SetParent(&parent->transform(), false);
  o.transform().localPosition = position;
  auto& box = o.AddComponent<BoxCollider>();
  box.size = size;
  box.isTrigger = trigger;
  return o;
}

// The root's origin lies at the feet: a 1.9 high capsule centred at 0.95 spans 0 to 1.9. The hit
// box on the child object is 0.05 wider than the controller and is a trigger, so it reports
// overlaps without blocking.
CharacterController& Fighter(const std::string& name, Vector3 feet) {
  GameObject& root = GameObject::Create(name);
  root.transform().localPosition = feet;
  auto& cc = root.AddComponent<CharacterController>();
  cc.radius = 0.4f;
  cc.height = 1.9f;
  cc.center = {0, 0.95f, 0};
  root.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& hitBox = GameObject::Create(name + "HitBox");
  hitBox.transform().SetParent(&root.transform(), false);
  auto& capsule = hitBox.AddComponent<CapsuleCollider>();
  capsule.isTrigger = true;
  capsule.center = {0, 0.95f, 0};
  capsule.radius = 0.45f;
  capsule.height = 1.9f;
  const int combat = LayerMask::NameToLayer("CombatCollision");
  Box(name + "Weapon", {0.4f, 1.2f, 0.6f}, {0.1f, 0.1f, 1.0f}, true, &root).layer = combat;
  Box(name + "Shield", {-0.4f, 1.1f, 0.3f}, {0.6f, 0.6f, 0.1f}, true, &root).layer = combat;
  return cc;
}

struct Arena {
  Arena() {
    engine.SetBackend(&backend);
    // Centred at -0.5 and 1 high, the floor has its top at y = 0, exactly where the fighters' feet
    // start.
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
    Box("EdgeZone", {0, 0.5f, 9}, {20, 1, 2}, true);
    Box("MudZone", {-4, 0.5f, 0}, {4, 1, 4}, true);
    Box("CliffDeath", {0, -5, 14}, {30, 2, 4}, true);
    Box("PlatformDeath", {14, -5, 0}, {4, 2, 30}, true);
    one = &Fighter("One", {-1.2f, 0, 0});
    two = &Fighter("Two", {1.2f, 0, 0});
    // With automatic simulation off, physics advances only through the explicit Simulate calls.
    // The one frame and one step that follow keep first-time work out of the timed loops.
    Physics::SetAutoSimulation(false);
    engine.RunFrame();
    Physics::Simulate(Time::fixedDeltaTime);
  }
  // The fighters circle each other at fighting distance.
  void MoveFighters() {
    // The heading turns by 0.02 radians a call, so a full turn takes about 314 calls. With steps
    // of 0.01, an unblocked fighter traces a circle of radius 0.5.
    ++tick;
    const float a = 0.02f * static_cast<float>(tick);
    const Vector3 step{std::cos(a) * 0.01f, -0.05f, std::sin(a) * 0.01f};
    one->Move(step);
    // Negating the step also flips its fall from -0.05 to +0.05; adding -0.1 brings it back to
    // -0.05, so both fighters are pressed onto the floor.
    two->Move(-step + Vector3{0, -0.1f, 0});
  }

  Engine engine;
  HeadlessBackend backend;
  CharacterController* one = nullptr;
  CharacterController* two = nullptr;
  int tick = 0;
};

void BM_ArenaPhysicsStep(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    // The moves run with the clock stopped, leaving only the step in the result;
    // BM_ArenaMovesAndStep times both together.
    state.PauseTiming();
    arena.MoveFighters();
    state.ResumeTiming();
    Physics::Simulate(Time::fixedDeltaTime);
  }
}
BENCHMARK(BM_ArenaPhysicsStep);

// What the fighters' movement costs on top: both Moves and the step.
void BM_ArenaMovesAndStep(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    arena.MoveFighters();
    Physics::Simulate(Time::fixedDeltaTime);
  }
}
BENCHMARK(BM_ArenaMovesAndStep);

}  // namespace

BENCHMARK_MAIN();
