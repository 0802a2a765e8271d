#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The region's list of offered adventures. Until the region screens carry
// one, no list exists and the pointer is never over it.
class AdventureList : public platform::Component {
 public:
  static AdventureList* Instance() { return instance_.get(); }

  // True while the pointer lies over the list's panel (so a tap there is the
  // list's, not the world's). The list draws no panel yet.
  bool IsMouseOver() const { return false; }

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::Ref<AdventureList> instance_;
};

}  // namespace kelvard
