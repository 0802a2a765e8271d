#pragma once

#include <filesystem>
#include <vector>

#include "ContentValidator.h"

namespace kelvard::tools {

// The hunting spots, trophies, hunt screen, region maps and conditional
// decorations: hunt ids name hunts, every hunt has its spot, every catch its
// trophy, decorations keep their lists paired and have a default, and the
// map and screen templates carry what the game reads from them.
void CheckHunts(const std::filesystem::path& root, std::vector<ContentFault>& faults);

}  // namespace kelvard::tools
