#pragma once

#include <string>
#include <vector>

#include "career/Adventure.h"

namespace kelvard {

// Which arena scene a fight is fought in: the fight choice's place tags name
// it, and CombatRandom draws one from a table that leans on the plain arena at
// lower graphics quality. The draw depends only on the key, so the same choice
// with the same number of victories always goes to the same arena.
class ArenaSceneChooser {
 public:
  static constexpr const char* kDefaultScene = "Arena";

  // Scene of one fixed place tag; empty for a tag that names none (CombatRandom included).
  static std::string GetPlaceScene(Adventure::Tag tag);

  // The first draw of a generator seeded with randomKey, uniform in [0, N) for the quality level;
  // -1 at quality 0, where nothing is drawn.
  static int DrawRandomRow(int randomKey, int qualityLevel);
  // The scene of a drawn number, or empty for "no change".
  static std::string GetRandomScene(int draw, int qualityLevel, int characterTier);

  // The whole choice, for explicit quality and tier.
  static std::string GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey, int qualityLevel,
                                    int characterTier);
  // The same for the current quality level and the player's character (tier 1 without one).
  static std::string GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey);
};

}  // namespace kelvard
