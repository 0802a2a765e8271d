#pragma once

#include <filesystem>
#include <vector>

#include "ContentValidator.h"

namespace kelvard::tools {

// The four region scenes: one region root, a spawn point and ten adventure
// slots on walkable ground, the places the avatar walks to answer a tap,
// decorations and hunting spots that can be placed; and every entry point's
// giverId names a slot of its region and a marker template.
void CheckRegions(const std::filesystem::path& root, std::vector<ContentFault>& faults);

}  // namespace kelvard::tools
