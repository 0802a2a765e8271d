/*
 * Decides whether an adventure may be offered to a character, by level, gender, perks, tags,
 * choices, memories, silver and whether it was played before. Requirements and exclusions read
 * memories through one helper, which also understands a memory that stands for a number of map
 * pieces. The perk test is shared with the choices of an adventure, so both look in the same three
 * places.
 */
#include "career/AdventureEntryPoint.h"

#include <algorithm>

#include "career/ContentReader.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/StringSplit.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

template <class C, class V>
bool Holds(const C& list, const V& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A memory requirement: the map-piece count form, else the memory itself.
bool HoldsMemory(const CareerData& career, const std::string& memory, bool& countForm, int& needed) {
  // THICKWOOD_MAP_COUNT_3 is held when THICKWOOD_MAP_ADD stands at least three times among the
  // memories, so that list has to keep its duplicates. The form and the number go back to the
  // caller, which treats a number below 1 on its own.
  const auto n = AdventureEntryPoint::MapCount(memory);
  countForm = n.has_value();
  needed = n.value_or(0);
  if (!countForm) return Holds(career.memories, memory);
  const auto pieces = std::count(career.memories.begin(), career.memories.end(), AdventureEntryPoint::kMapAddMemory);
  return pieces >= needed;
}

}  // namespace

bool CharacterHoldsPerk(const CharacterData& character, std::string_view perkId) {
  // An empty id is held by nobody, so a perk without an id cannot match it.
  if (perkId.empty()) return false;
  if (Holds(character.perks, perkId)) return true;
  const auto byId = [&](const Perk& p) { return p.id == perkId; };
  return std::any_of(character.homeUpgrades.begin(), character.homeUpgrades.end(), byId) ||
         std::any_of(character.equipmentPerks.begin(), character.equipmentPerks.end(), byId);
}

// Takes the last non-empty piece between underscores: "THICKWOOD_MAP_COUNT_3" gives 3, and so does
// the same with a trailing underscore. The bare prefix leaves "COUNT", which is no number, and
// gives 0.
std::optional<int> AdventureEntryPoint::MapCount(std::string_view memory) {
  if (memory.find(kMapCountPrefix) == std::string_view::npos) return std::nullopt;
  std::string last;
  size_t start = 0;
  while (start <= memory.size()) {
    const size_t cut = memory.find('_', start);
    const std::string_view piece = memory.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    if (!piece.empty()) last = std::string(piece);
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return text::ParseInt(last).value_or(0);
}

bool AdventureEntryPoint::RequirementsMet() const {
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  if (!character || !career) return false;
  return RequirementsMet(*character, *career);
}

bool AdventureEntryPoint::RequirementsMet(const CharacterData& character, const CareerData& career) const {
  // Both bounds are inclusive and 0 leaves that end open: 3 and 5 admit levels 3, 4 and 5.
  if (minLevel > 0 && character.level < minLevel) return false;
  if (maxLevel > 0 && character.level > maxLevel) return false;
  if (genderSpecific != Gender::Undefined && character.gender != genderSpecific) return false;
  if (!requirementPerk.empty() && !CharacterHoldsPerk(character, requirementPerk)) return false;
  if (requirementTag != Adventure::Tag::Nothing && !Holds(career.tags, requirementTag)) return false;
  if (requirementChoice > 0 && !Holds(career.choices, requirementChoice)) return false;
  if (!requirementMemory.empty()) {
    bool countForm = false;
    int needed = 0;
    const bool held = HoldsMemory(career, requirementMemory, countForm, needed);
    // A count of 0 (or an unreadable one) asks for nothing.
    if (countForm ? (needed >= 1 && !held) : !held) return false;
  }
  if (requirementMoney > 0 && career.money < requirementMoney) return false;
  if (!exclusionPerk.empty() && CharacterHoldsPerk(character, exclusionPerk)) return false;
  if (exclusionTag != Adventure::Tag::Nothing && Holds(career.tags, exclusionTag)) return false;
  if (exclusionChoice > 0 && Holds(career.choices, exclusionChoice)) return false;
  if (!exclusionMemory.empty()) {
    bool countForm = false;
    int needed = 0;
    const bool held = HoldsMemory(career, exclusionMemory, countForm, needed);
    // Without the test for 1, a count of 0 would be met by every career and exclude the adventure
    // for good. THICKWOOD_MAP_COUNT_3 as an exclusion lets the adventure through with two pieces
    // and blocks it from the third on.
    if (countForm ? (needed >= 1 && held) : held) return false;
  }
  // A repeatable adventure stays on offer after it was played; the factory then draws it with a
  // lower weight.
  return repeatable || !Holds(career.adventures, id);
}

// Content need only name the conditions an adventure has, since the defaults switch the other
// tests off.
void AdventureEntryPoint::ReadContent(ContentReader& reader) {
  reader.Read("id", id);
  reader.Read("adventureName", adventureName);
  reader.Read("weight", weight);
  reader.Read("screenId", screenId);
  reader.Read("giverId", giverId);
  reader.Read("requirementPerk", requirementPerk);
  reader.Read("requirementTag", requirementTag);
  reader.Read("requirementChoice", requirementChoice);
  reader.Read("requirementMemory", requirementMemory);
  reader.Read("requirementMoney", requirementMoney);
  reader.Read("genderSpecific", genderSpecific);
  reader.Read("exclusionPerk", exclusionPerk);
  reader.Read("exclusionTag", exclusionTag);
  reader.Read("exclusionChoice", exclusionChoice);
  reader.Read("exclusionMemory", exclusionMemory);
  reader.Read("minLevel", minLevel);
  reader.Read("maxLevel", maxLevel);
  reader.Read("repeatable", repeatable);
}

}  // namespace kelvard
