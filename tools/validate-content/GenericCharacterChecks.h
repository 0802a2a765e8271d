#pragma once

#include <filesystem>
#include <vector>

#include "ContentValidator.h"

namespace kelvard::tools {

// The templates of generated opponents: readable, ids unique and in their
// range, no two alike, every word and forced perk one the generator reads.
void CheckGenericCharacters(const std::filesystem::path& root, std::vector<ContentFault>& faults);

}  // namespace kelvard::tools
