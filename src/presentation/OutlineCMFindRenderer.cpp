/*
 * Looks up the outline's renderer by object name after a delay; until one is set, the inherited
 * Update and Reset do nothing.
 */
#include "presentation/OutlineCMFindRenderer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"

namespace kelvard {

KELVARD_COMPONENT(OutlineCMFindRenderer);

void OutlineCMFindRenderer::Start() {
  // Game time: the search waits for the scene to have placed its house.
  Invoke("Init", 1.0f, [this] { Init(); });
}

// A search without result keeps the renderer held before, so the debug warning appears only when
// there is none at all.
void OutlineCMFindRenderer::Init() {
  if (platform::GameObject* found = platform::GameObject::Find(rendererObjectName)) {
    if (auto* r = found->GetComponent<platform::Renderer>()) objectRenderer = r;
  }
  if (!objectRenderer && platform::Debug::isDebugBuild()) {
    platform::Debug::LogWarning("No renderer found for " + gameObject().name);
  }
}

void OutlineCMFindRenderer::ApplyFields(const platform::SceneFields& fields) {
  OutlineColorManager::ApplyFields(fields);
  fields.Get("rendererObjectName", rendererObjectName);
}

}  // namespace kelvard
