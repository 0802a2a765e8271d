#pragma once

#include <filesystem>
#include <vector>

#include "ContentValidator.h"

namespace kelvard::tools {

// The adventure content under Adventures/: records that read, ids unique
// across adventures, references that resolve (screens, opponents, perks,
// items, markers, pictures), every screen reachable and every adventure able
// to end, the first adventure and the tournament in place.
void CheckAdventures(const std::filesystem::path& root, std::vector<ContentFault>& faults);

}  // namespace kelvard::tools
