/*
 * Looks up the epic points for a career's glory and sets the healing price by character level.
 */
#include "core/Epic.h"

#include "core/CharacterData.h"
#include "platform/engine/Math.h"
#include "rules/Glory.h"

namespace kelvard {

int Epic::GetEpicPointsForCareer(int careerGlory) {
  // A glory level beyond the table uses its last entry, so level 12 gives 100 points.
  const int level = platform::math::Clamp(Glory::GetGloryLevel(careerGlory), 0, static_cast<int>(gainsPerGloryLevel.size()) - 1);
  return gainsPerGloryLevel[static_cast<std::size_t>(level)];
}

int Epic::GetHealingCost(const CharacterData& character) { return character.level < 2 ? 5 : 15; }

}  // namespace kelvard
