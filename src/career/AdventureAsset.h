#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "career/AdventureScreen.h"
#include "platform/json/Json.h"

namespace kelvard {

// The data asset of one adventure: its screens, each with its choices.
struct AdventureAsset {
  std::vector<AdventureScreen> screens;

  // The first screen with the id; none when the adventure has no such screen.
  const AdventureScreen* GetScreen(int screenId) const;

  static std::shared_ptr<const AdventureAsset> FromAsset(const platform::Json& json, std::string_view path);
};

}  // namespace kelvard
