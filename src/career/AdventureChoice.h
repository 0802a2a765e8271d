#pragma once

#include <optional>
#include <string>
#include <vector>

#include "career/Adventure.h"
#include "core/Gender.h"

namespace kelvard {

class CareerData;
class CharacterData;
class ContentReader;
class Perk;

// One choice of an adventure screen. Part one of its effect runs when it is
// taken (for a fight, when the fight starts), part two afterwards.
struct AdventureChoice {
  static constexpr int EternalTournamentEasy = 155;
  static constexpr int EternalTournamentMedium = 156;
  static constexpr int EternalTournamentHard = 157;

  int id = 0;
  std::string text;
  int nextScreenId = 0;
  int characterId = 0;
  bool isGlorious = false;
  int glory = 0;
  float gloryCombat = 0.0f;
  std::string rewardEquipmentId;
  int rewardExperience = 0;
  int rewardMoney = 0;
  int costMoney = 0;
  std::string requirementPerk;
  std::vector<Adventure::Tag> requirementTags;
  int requirementChoice = 0;
  std::string requirementMemory;
  int requirementMoney = 0;
  std::string exclusionPerk;
  int exclusionChoice = 0;
  Adventure::Tag exclusionTag = Adventure::Tag::Nothing;
  std::string exclusionMemory;
  std::string memory;
  std::vector<Adventure::Tag> tags{Adventure::Tag::Nothing, Adventure::Tag::Nothing, Adventure::Tag::Nothing};
  Gender genderSpecific = Gender::Undefined;
  std::string requiredEquipment;

  bool isFight() const { return characterId > 0; }

  bool RequirementsMet() const;
  bool RequirementsMet(const CharacterData& character, const CareerData& career) const;
  bool CanAfford() const;
  void ApplyPartOne() const;
  void ApplyPartTwo() const;
  void Apply() const {
    ApplyPartOne();
    ApplyPartTwo();
  }
  // "You gained ..." for the rewards of part two; none when there is nothing to name.
  std::optional<std::string> GetRewardText(const std::vector<const Perk*>& rewardPerks) const;
  // The same, told whether the reward item was new to the account before part two gave it
  // (giving it saves the game, and a save unlocks every item the character owns).
  std::optional<std::string> GetRewardText(const std::vector<const Perk*>& rewardPerks, bool itemNewToAccount) const;

  // The glory part one adds and the silver part two gives, with the character's factors.
  int GloryWithFactor(const CharacterData& character) const;
  int MoneyWithFactor(const CharacterData& character) const;

  // The fields present in the content object; a refused field keeps its default.
  void ReadContent(ContentReader& reader);
};

}  // namespace kelvard
