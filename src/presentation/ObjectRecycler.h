#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"

namespace platform {
class GameObject;
}

namespace kelvard {

// A pool of copies of one template: objects shown again and again are
// reused instead of made and destroyed. Active pooled objects are in use,
// inactive ones free. The pool holds its objects weakly: one destroyed from
// outside is simply dropped.
class ObjectRecycler : public std::enable_shared_from_this<ObjectRecycler> {
 public:
  // (available, total): the free pooled objects and all pooled objects.
  platform::Event<int, int> OnObjectRecyclerChanged;
  std::vector<platform::Ref<platform::GameObject>> objectList;
  platform::ObjectTemplate objectToRecycle;

  // The pool for the template, with totalObjectsAtStart copies made at once, all free.
  static std::shared_ptr<ObjectRecycler> Make(platform::ObjectTemplate go, int totalObjectsAtStart);
  explicit ObjectRecycler(platform::ObjectTemplate go) : objectToRecycle(std::move(go)) {}

  // A pooled object, active, ready for use (a new one when none is free);
  // nullptr only when the template cannot be built.
  platform::GameObject* NextFree();
  // Hands an object back: "OnRecycle" to it and its children, detached,
  // deactivated and brought to rest; then the counts are reported.
  void FreeObject(platform::GameObject& objectToFree);
  // Destroys every free pooled object and forgets all of them (objects in
  // use stay in the scene).
  void ClearInactiveObjects();
  // Drops destroyed objects from the list.
  void ClearDestroyedObjects();
  // A new copy, pointed at this pool and added to it, as instantiated.
  platform::GameObject* Create();

  int AvailableCount() const;
  int TotalCount() const { return static_cast<int>(objectList.size()); }

 private:
  void ReportCounts();
};

}  // namespace kelvard
