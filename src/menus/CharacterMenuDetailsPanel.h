#pragma once

#include "platform/engine/Event.h"

namespace kelvard {

// The character sheet's details panel. The sheet itself comes with the
// character screens; lists that stack its rows follow this notice already.
class CharacterMenuDetailsPanel {
 public:
  // Raised when the panel has changed what it shows.
  static inline platform::Event<> DetailsPanelUpdated;
};

}  // namespace kelvard
