#pragma once

#include <climits>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/Job.h"
#include "presentation/ObjectRecycler.h"

namespace kelvard {

// Makes copies of a template at a place, one by one or in timed series,
// optionally from a pool and with a push. Configured by its scene values only.
class GenericSpawner : public platform::Component {
 public:
  enum class ForceSpace { Self = 0, World = 1 };

  platform::Event<platform::GameObject&> OnSpawnObject;
  platform::Event<> OnStopSpawning;

  platform::ObjectTemplate objectToSpawn;
  bool useObjectRecycler = true;
  bool useJobManager = true;
  int objectsAtStart = 1;
  int maxAmount = -1;  // no limit
  float spawnInterval = 0.0f;
  // The spawner's own transform when not set.
  platform::Ref<platform::GameObject> spawnPosition;
  bool destroyWhenEmpty = false;
  bool addForceAtSpawn = false;
  ForceSpace forceSpace = ForceSpace::Self;
  platform::Vector3 forceAmount{0, 0, 1};
  platform::Vector3 torqueAmount;
  platform::ForceMode forceMode = platform::ForceMode::Impulse;
  bool spawnAtStart = false;

  std::shared_ptr<ObjectRecycler> recycler;
  std::shared_ptr<Job> job;

  // Objects spawned since the last Reset; a negative value is not taken.
  int spawnCount() const { return _spawnCount; }
  void setSpawnCount(int value) {
    if (value >= 0) _spawnCount = value;
  }

  platform::GameObject* Spawn();
  platform::GameObject* SpawnAt(platform::GameObject& spawnLocation);
  // A series; a negative amount has no limit of its own.
  void SpawnAmount(int amount);
  void SpawnAmountAt(int amount, platform::GameObject& location);
  void Reset();
  int GetSpawnsLeft() const { return maxAmount < 0 ? INT_MAX : maxAmount - _spawnCount; }

  // Scenes feed a spawner by messages (a trigger's SendMessage): "Spawn",
  // "SpawnAmount" with a whole number, "Reset".
  GenericSpawner();
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::GameObject& Location();
  platform::GameObject* Make();
  void Push(platform::GameObject& object) const;
  static platform::Routine Series(platform::Ref<GenericSpawner> self, int amount, platform::Ref<platform::GameObject> location);

  int _spawnCount = 0;
  platform::EventSubscription<bool> jobDone_;
};

}  // namespace kelvard
