#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "career/Adventure.h"
#include "core/Gender.h"

namespace kelvard {

class CareerData;
class CharacterData;
class ContentReader;

// Whether the character holds the perk: as a perk, a home building or the perk of a worn item.
bool CharacterHoldsPerk(const CharacterData& character, std::string_view perkId);

// The offer of one adventure on one map slot. The id is also the adventure's
// id: its screens live in the adventure asset of that id.
struct AdventureEntryPoint {
  int id = 0;
  std::string adventureName;
  int weight = 0;
  int screenId = 0;
  // Region offset plus the slot index in the region scene.
  int giverId = 0;
  std::string requirementPerk;
  Adventure::Tag requirementTag = Adventure::Tag::Nothing;
  int requirementChoice = 0;
  std::string requirementMemory;
  int requirementMoney = 0;
  Gender genderSpecific = Gender::Undefined;
  std::string exclusionPerk;
  Adventure::Tag exclusionTag = Adventure::Tag::Nothing;
  int exclusionChoice = 0;
  std::string exclusionMemory;
  int minLevel = 0;
  int maxLevel = 0;
  bool repeatable = false;

  // The memory that counts map pieces; "THICKWOOD_MAP_COUNT_" + n tests their number.
  static constexpr std::string_view kMapCountPrefix = "THICKWOOD_MAP_COUNT_";
  static constexpr std::string_view kMapAddMemory = "THICKWOOD_MAP_ADD";

  // Whether the current character and career may be offered this adventure.
  bool RequirementsMet() const;
  bool RequirementsMet(const CharacterData& character, const CareerData& career) const;

  // n of a "THICKWOOD_MAP_COUNT_<n>" memory (0 when unreadable); none for any other memory.
  static std::optional<int> MapCount(std::string_view memory);

  // The fields present in the content object; a refused field keeps its default.
  void ReadContent(ContentReader& reader);
};

}  // namespace kelvard
