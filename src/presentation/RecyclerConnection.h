#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace kelvard {

class ObjectRecycler;

// On a pooled object: knows its pool and hands the object back to it.
class RecyclerConnection : public platform::Component {
 public:
  // Weak: a pool that is gone takes nothing back.
  std::weak_ptr<ObjectRecycler> recycler;

  // Frees this object in its pool; false when the pool is gone.
  bool Recycle();
};

}  // namespace kelvard
