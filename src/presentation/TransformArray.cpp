/*
 * Refills a component's list of scene object references from loaded fields, leaving the list alone
 * when its field is absent.
 */
#include "presentation/TransformArray.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(TransformArray);

void TransformArray::ApplyFields(const platform::SceneFields& fields) {
  if (!fields.Has("array")) return;
  array.clear();
  for (platform::GameObject* o : fields.ObjectRefs("array")) array.emplace_back(o);
}

}  // namespace kelvard
