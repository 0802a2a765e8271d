#include "career/Funeral.h"

namespace kelvard {

std::string Funeral::GetFuneralScene() { return "Funeral-1"; }

}  // namespace kelvard
