/*
 * Checks once, at Start, whether the career holds the named memory, then either destroys its own
 * object or places a template copy at its own position and rotation.
 */
#include "presentation/SpawnIfMemory.h"

#include "core/CareerData.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"

namespace kelvard {

KELVARD_COMPONENT(SpawnIfMemory);

void SpawnIfMemory::Start() {
  // No career, no memory.
  if (memory.empty() || !Player::GetCareerData() || !Player::HasMemory(memory)) return;
  // Despawning comes first: with a template set as well, nothing is spawned.
  if (despawn) {
    platform::GameObject::Destroy(gameObject());
    return;
  }
  if (!objectTemplate.valid()) return;
  platform::GameObject* copy = objectTemplate.Instantiate(transform().position(), transform().rotation());
  if (!copy) return;
  copy->transform().SetParent(&transform(), true);
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("SpawnIfMemory: " + memory + " " + copy->name);
}

void SpawnIfMemory::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("memory", memory);
  fields.Get("despawn", despawn);
  fields.GetTemplate("template", objectTemplate);
}

}  // namespace kelvard
