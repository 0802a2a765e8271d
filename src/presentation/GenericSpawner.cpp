/*
 * Puts copies of a template into the scene, singly or as a timed series. Both ways run through
 * SpawnAt, which counts, makes, places, announces and pushes the object, and may then remove the
 * spawner. They share _spawnCount, which the limits are checked against and Reset sets back to
 * zero. A series is a coroutine run either by this component or as a Job on the shared host, so it
 * can outlast its spawner.
 */
#include "presentation/GenericSpawner.h"

#include <any>

#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "presentation/RecyclerConnection.h"

namespace kelvard {

KELVARD_COMPONENT(GenericSpawner);

GenericSpawner::GenericSpawner() {
  RegisterMessage("Spawn", [this](const std::any&) { Spawn(); });
  RegisterMessage("SpawnAmount", [this](const std::any& arg) {
    // The pointer form of any_cast gives null instead of throwing, so a message whose argument is
    // no int, such as 3.0f, is dropped.
    if (const int* amount = std::any_cast<int>(&arg)) SpawnAmount(*amount);
  });
  RegisterMessage("Reset", [this](const std::any&) { Reset(); });
}

void GenericSpawner::Start() {
  if (useObjectRecycler && !recycler) recycler = ObjectRecycler::Make(objectToSpawn, objectsAtStart);
  if (spawnAtStart) SpawnAmount(maxAmount);
}

platform::GameObject& GenericSpawner::Location() { return spawnPosition ? *spawnPosition : gameObject(); }

platform::GameObject* GenericSpawner::Spawn() { return SpawnAt(Location()); }

platform::GameObject* GenericSpawner::Make() {
  if (!useObjectRecycler) return objectToSpawn.Instantiate();
  // A spawn can be asked for before Start has run, so the pool is made here too; Start then finds
  // it and keeps it.
  if (!recycler) recycler = ObjectRecycler::Make(objectToSpawn, objectsAtStart);
  platform::GameObject* object = recycler->NextFree();
  if (!object) return nullptr;
  auto* connection = object->GetComponent<RecyclerConnection>();
  if (!connection) connection = &object->AddComponent<RecyclerConnection>();
  connection->recycler = recycler;
  return object;
}

void GenericSpawner::Push(platform::GameObject& object) const {
  auto* body = object.GetComponent<platform::Rigidbody>();
  if (!body) {
    if (GameVersion::ShouldDebug()) {
      platform::Debug::LogWarning("Trying to add force, but no rigidbody is attached to " + object.name);
    }
    return;
  }
  const platform::Transform& t = object.transform();
  const bool self = forceSpace == ForceSpace::Self;
  // SpawnAt has already turned the object to the spawn place, so with Self the default force (0,
  // 0, 1) goes along the object's own z axis there.
  body->AddForce(self ? t.TransformDirection(forceAmount) : forceAmount, forceMode);
  body->AddTorque(self ? t.TransformDirection(torqueAmount) : torqueAmount, forceMode);
}

platform::GameObject* GenericSpawner::SpawnAt(platform::GameObject& spawnLocation) {
  setSpawnCount(_spawnCount + 1);
  platform::GameObject* object = Make();
  if (!object) return nullptr;
  object->transform().SetPosition(spawnLocation.transform().position());
  object->transform().SetRotation(spawnLocation.transform().rotation());
  OnSpawnObject.Raise(*object);
  if (addForceAtSpawn) Push(*object);
  // With maxAmount 3 the third spawn brings _spawnCount to 3 and ends the spawner; a limit of 0 or
  // below does not.
  if (destroyWhenEmpty && maxAmount > 0 && _spawnCount >= maxAmount) {
    // Without a pool there is nothing to clear: the spawner only goes.
    if (recycler) recycler->ClearInactiveObjects();
    platform::GameObject::Destroy(*this);
  }
  return object;
}

void GenericSpawner::SpawnAmount(int amount) { SpawnAmountAt(amount, Location()); }

platform::Routine GenericSpawner::Series(platform::Ref<GenericSpawner> self, int amount,
                                         platform::Ref<platform::GameObject> location) {
  int made = 0;
  // Checked again after each wait, because the spawner may have gone meanwhile; destroyRequested
  // also catches one that is marked but still there.
  auto alive = [&self] { return self && !self->destroyRequested(); };
  while (alive()) {
    GenericSpawner& s = *self;
    // This measures the spawner's whole count: with 3 spawned since the last Reset, an amount of 5
    // adds 2. The series' own count, made, still stops it at amount when Reset runs midway.
    const bool wanted = s._spawnCount < amount || amount < 0;
    const bool allowed = s.maxAmount < 0 || s._spawnCount < s.maxAmount;
    const bool ownLimit = amount < 0 || made < amount;
    if (!(wanted && allowed && ownLimit)) {
      s.OnStopSpawning.Raise();
      co_return;
    }
    if (!s.SpawnAt(location ? *location : s.gameObject())) {
      // Nothing can be made from the template: a series would only fail on.
      if (alive()) s.OnStopSpawning.Raise();
      co_return;
    }
    ++made;
    co_await platform::Seconds(s.spawnInterval);  // game time
  }
  // The spawner went during the series: it ends here without touching it.
}

void GenericSpawner::SpawnAmountAt(int amount, platform::GameObject& location) {
  platform::Routine series = Series(this, amount, &location);
  if (!useJobManager) {
    StartRoutine(std::move(series));
    return;
  }
  // Not started yet: Start can raise JobComplete at once when there is no host, so the
  // subscription has to be in place first.
  job = Job::Make(std::move(series), false);
  jobDone_ = platform::EventSubscription<bool>(job->JobComplete, [this](bool) { OnStopSpawning.Raise(); });
  job->Start();
}

void GenericSpawner::Reset() { _spawnCount = 0; }

void GenericSpawner::ApplyFields(const platform::SceneFields& fields) {
  fields.GetTemplate("objectToSpawn", objectToSpawn);
  fields.Get("useObjectRecycler", useObjectRecycler);
  fields.Get("useJobManager", useJobManager);
  fields.Get("objectsAtStart", objectsAtStart);
  fields.Get("maxAmount", maxAmount);
  fields.Get("spawnInterval", spawnInterval);
  spawnPosition = fields.ObjectRef("spawnPosition");
  fields.Get("destroyWhenEmpty", destroyWhenEmpty);
  fields.Get("addForceAtSpawn", addForceAtSpawn);
  fields.GetEnum("forceSpace", forceSpace);
  fields.Get("forceAmount", forceAmount);
  fields.Get("torqueAmount", torqueAmount);
  fields.GetEnum("forceMode", forceMode);
  fields.Get("spawnAtStart", spawnAtStart);
}

}  // namespace kelvard
