#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/LifeTitle.h"
#include "rules/Perk.h"

namespace kelvard {

class CareerData;
class CharacterData;

// Names a life with an epithet from the motivation that drove it most and the
// glory level it reached.
class LifeTitleFactory {
 public:
  struct Motivation {
    Adventure::Tag tag;
    float weight;
  };

  LifeTitleFactory() = default;

  // The 17 motivations in scoring order (the order settles ties).
  static const std::vector<Motivation>& motivations();

  static LifeTitle GetTitle(const CareerData& career, const CharacterData& character);
  // The table lookup alone: the untranslated title and its glory. A missing
  // motivation gives the fallback title.
  static LifeTitle GetTitle(std::optional<Adventure::Tag> motivation, int gloryTier, const CharacterData& character,
                            const CareerData& career);
  static int GetTagCount(const TagList& tags, Adventure::Tag tag);
  // The motivation that scores best for the career, or none. lastChoiceTags are
  // the tags of the adventure's last choice, when there is one.
  static std::optional<Adventure::Tag> GetBestMotivation(const CareerData& career, const CharacterData& character,
                                                          const TagList* lastChoiceTags, float* bestScore = nullptr);
};

}  // namespace kelvard
