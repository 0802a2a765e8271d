#include "career/AdventureFactory.h"

namespace kelvard {

std::shared_ptr<const AdventureScreen> AdventureFactory::GetScreen(int /*screenId*/, int /*entryPointId*/) {
  return nullptr;
}

}  // namespace kelvard
