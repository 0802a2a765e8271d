/*
 * Returns a pooled object to its pool, holding the pool alive by a shared pointer during the call.
 */
#include "presentation/RecyclerConnection.h"

#include "platform/engine/ComponentRegistry.h"
#include "presentation/ObjectRecycler.h"

namespace kelvard {

KELVARD_COMPONENT(RecyclerConnection);

bool RecyclerConnection::Recycle() {
  const std::shared_ptr<ObjectRecycler> pool = recycler.lock();
  if (!pool) return false;
  pool->FreeObject(gameObject());
  return true;
}

}  // namespace kelvard
