#include "career/AdventureList.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(AdventureList);

void AdventureList::Awake() { instance_ = this; }

void AdventureList::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

}  // namespace kelvard
