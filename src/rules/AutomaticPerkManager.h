#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rules/Perk.h"

namespace kelvard {

struct AdventureChoice;
class CareerData;
class CharacterData;

// Perks the adventures grant on their own: the perk of a special memory, and
// the motivation perk of a cause the career has fought for often enough.
class AutomaticPerkManager {
 public:
  // The choice being applied: its memory and its tags.
  AutomaticPerkManager(std::string memory, TagList tags);
  // Built for the choice being applied: its memory and tags.
  explicit AutomaticPerkManager(const AdventureChoice& choice);

  static const std::map<Adventure::Tag, std::string>& motivationPerks();
  static const std::map<std::string, std::string>& memoryPerks();

  const std::vector<Perk>& rewards() const { return rewards_; }

  // Recomputes the rewards for the player's current character and career.
  void Init();
  const std::vector<Perk>& MakeAutomaticPerks();
  // The same against a given character and career.
  const std::vector<Perk>& MakeAutomaticPerks(const CharacterData& character, const CareerData& career);

  static bool IsAvailableMotivationPerk(Adventure::Tag motivation, const CareerData& career);
  bool IsAvailableMotivationPerk(Adventure::Tag motivation) const;

  static std::optional<std::string> GetCauseString(const std::vector<std::string>& perkIds, const TagList& tags);
  static std::optional<std::string> GetCauseString(const TagList& tags);
  static std::optional<std::string> GetCausePerkId(const std::vector<std::string>& perkIds, const TagList& tags);

 private:
  std::string memory_;
  TagList tags_;
  std::vector<Perk> rewards_;
};

}  // namespace kelvard
