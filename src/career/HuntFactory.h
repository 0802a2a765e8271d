#pragma once

#include "career/Hunt.h"
#include "career/HuntId.h"

namespace kelvard {

// The hunt catalogue.
class HuntFactory {
 public:
  // A new hunt each call; ids without a table of their own get the plain hunt.
  static Hunt GetHunt(HuntId id);
};

}  // namespace kelvard
