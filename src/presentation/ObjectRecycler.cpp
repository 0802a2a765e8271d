/*
 * Keeps a pool of objects made from one template and reuses inactive ones before making more.
 * There is no separate free list: an object counts as free when it is inactive and not being
 * destroyed. NextFree therefore activates what it hands out, FreeObject deactivates what comes
 * back, and both then report the counts.
 */
#include "presentation/ObjectRecycler.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/RecyclerConnection.h"

namespace kelvard {

namespace {
bool IsFree(const platform::Ref<platform::GameObject>& o) { return o && !o->destroyRequested() && !o->activeSelf(); }
}  // namespace

// The pool must be held by a shared_ptr, because Create hands out weak references to it. The
// starting objects are switched off so that they count as free.
std::shared_ptr<ObjectRecycler> ObjectRecycler::Make(platform::ObjectTemplate go, int totalObjectsAtStart) {
  auto pool = std::make_shared<ObjectRecycler>(std::move(go));
  for (int i = 0; i < totalObjectsAtStart; ++i) {
    if (platform::GameObject* made = pool->Create()) made->SetActive(false);
  }
  return pool;
}

int ObjectRecycler::AvailableCount() const {
  return static_cast<int>(std::count_if(objectList.begin(), objectList.end(), IsFree));
}

void ObjectRecycler::ReportCounts() {
  // The objects are counted only when someone listens.
  if (!OnObjectRecyclerChanged.empty()) OnObjectRecyclerChanged.Raise(AvailableCount(), TotalCount());
}

platform::GameObject* ObjectRecycler::NextFree() {
  ClearDestroyedObjects();
  platform::GameObject* object = nullptr;
  for (const auto& pooled : objectList) {
    if (IsFree(pooled)) {
      object = pooled.get();
      break;
    }
  }
  // The pool has no upper limit: with two objects both in use, a third is made and stays in the
  // list.
  if (!object) object = Create();
  if (!object) return nullptr;
  object->SetActive(true);
  ReportCounts();
  return object;
}

void ObjectRecycler::FreeObject(platform::GameObject& objectToFree) {
  // Sent before the object is detached and switched off, so its parts can still react in place.
  objectToFree.BroadcastMessage("OnRecycle");
  objectToFree.transform().SetParent(nullptr);
  objectToFree.SetActive(false);
  if (auto* body = objectToFree.GetComponent<platform::Rigidbody>()) {
    // Otherwise the next user would get the object with its old motion.
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  ReportCounts();
}

// Destroys the free objects but forgets all of them; those in use live on outside the pool and are
// not handed out again.
void ObjectRecycler::ClearInactiveObjects() {
  for (const auto& pooled : objectList) {
    if (IsFree(pooled)) platform::GameObject::Destroy(*pooled);
  }
  objectList.clear();
}

void ObjectRecycler::ClearDestroyedObjects() {
  // Runs backwards, so an erase shifts only entries already checked.
  for (size_t i = objectList.size(); i-- > 0;) {
    if (!objectList[i] || objectList[i]->destroyRequested()) objectList.erase(objectList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

platform::GameObject* ObjectRecycler::Create() {
  platform::GameObject* object = objectToRecycle.Instantiate();
  if (!object) return nullptr;
  // A weak reference, so the objects do not keep their pool alive.
  if (auto* connection = object->GetComponent<RecyclerConnection>()) connection->recycler = weak_from_this();
  objectList.emplace_back(object);
  return object;
}

}  // namespace kelvard
