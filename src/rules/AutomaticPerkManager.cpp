/*
 * Decides which perks a choice earns from its memory and its motivation tags. The tables map each
 * cause to a perk id; perks the character already holds are passed over, and a motivation perk
 * must also meet the career's tag counts. The result is kept in a list that is rebuilt from empty
 * at each computation, and nothing here adds it to the character. Separate lookups turn tags back
 * into the perk, or the perk name, that stands for their cause.
 */
#include "rules/AutomaticPerkManager.h"

#include <algorithm>
#include <utility>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameStats.h"
#include "career/AdventureChoice.h"
#include "core/Player.h"
#include "core/TotalStats.h"

namespace kelvard {

namespace {

bool Holds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// The rewards are computed at once from the player's current data, so a manager built before that
// data exists starts with none and needs Init later.
AutomaticPerkManager::AutomaticPerkManager(std::string memory, TagList tags)
    : memory_(std::move(memory)), tags_(std::move(tags)) {
  MakeAutomaticPerks();
}

AutomaticPerkManager::AutomaticPerkManager(const AdventureChoice& choice)
    : AutomaticPerkManager(choice.memory, choice.tags) {}

const std::map<Adventure::Tag, std::string>& AutomaticPerkManager::motivationPerks() {
  using T = Adventure::Tag;
  static const std::map<T, std::string> table{
      {T::MotivationChristian, "for_christianity"}, {T::MotivationPagan, "for_paganism"},
      {T::MotivationWorldly, "for_worldly"},        {T::MotivationClanElk, "for_clan_elk"},
      {T::MotivationClanEagle, "for_clan_eagle"},   {T::MotivationClanBear, "for_clan_bear"},
      {T::MotivationClanless, "for_clanless"},      {T::MotivationCompassion, "for_compassion"},
      {T::MotivationFamily, "for_family"},          {T::MotivationGlory, "for_glory"},
      {T::MotivationHonor, "for_honor"},            {T::MotivationPower, "for_power"},
      {T::MotivationPride, "for_pride"},            {T::MotivationRomance, "for_romance"},
      {T::MotivationSpite, "for_spite"},            {T::MotivationSurvival, "for_survival"},
      {T::MotivationWealth, "for_wealth"}};
  return table;
}

const std::map<std::string, std::string>& AutomaticPerkManager::memoryPerks() {
  static const std::map<std::string, std::string> table{{"TRIBAL_KING", "tribal_king"},
                                                        {"ENNOBLED_EAGLE", "noble_eagle"},
                                                        {"COURT_OF_COLD_CADAVERS", "court_of_cold_cadavers"},
                                                        {"PROOF_OF_STRENGTH", "proof_of_strength"},
                                                        {"PROOF_OF_WISDOM", "proof_of_wisdom"}};
  return table;
}

void AutomaticPerkManager::Init() { MakeAutomaticPerks(); }

// Without both a character and a career, earlier rewards are cleared rather than kept, so stale
// perks cannot be granted. The returned reference is to the member list, which the next
// computation overwrites.
const std::vector<Perk>& AutomaticPerkManager::MakeAutomaticPerks() {
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  if (!character || !career) {
    rewards_.clear();
    return rewards_;
  }
  return MakeAutomaticPerks(*character, *career);
}

const std::vector<Perk>& AutomaticPerkManager::MakeAutomaticPerks(const CharacterData& character,
                                                                   const CareerData& career) {
  rewards_.clear();
  // A perk is granted once per choice, however often the choice names its cause.
  auto grant = [&](const std::string& perkId) {
    if (std::any_of(rewards_.begin(), rewards_.end(), [&](const Perk& p) { return p.id == perkId; })) return;
    // An id the perk catalogue does not know is skipped without an error, so a new table entry
    // grants nothing until its perk exists there.
    if (auto perk = Perk::Get(perkId)) rewards_.push_back(std::move(*perk));
  };

  const auto memory = memoryPerks().find(memory_);
  if (memory != memoryPerks().end() && !Holds(character.perks, memory->second)) {
    if (memory_ == "TRIBAL_KING") {
      GameStats::Log("tribal_king", {{"level", std::to_string(character.level)}});
      grant(memory->second);
      const Player* player = Player::Instance();
      // Glory is logged as 0 when there is no player or it has no totals.
      const int totalGlory = player && player->totalStats ? player->totalStats->totalGlory : 0;
      GameStats::Log("tribal_king", {{"level", std::to_string(character.level)},
                                     {"totalglory", std::to_string(totalGlory)},
                                     {"clan", std::string(ToString(character.clan))},
                                     {"religion", std::string(ToString(character.religion))}});
    } else {
      grant(memory->second);
    }
  }

  // Tags that are not motivations have no table entry and are passed over. The career check comes
  // last, since it counts tags and a held perk makes it pointless.
  for (Adventure::Tag tag : tags_) {
    const auto motivation = motivationPerks().find(tag);
    if (motivation == motivationPerks().end()) continue;
    if (Holds(character.perks, motivation->second)) continue;
    if (IsAvailableMotivationPerk(tag, career)) grant(motivation->second);
  }
  return rewards_;
}

// Uses the player's current career and answers false when there is none.
bool AutomaticPerkManager::IsAvailableMotivationPerk(Adventure::Tag motivation) const {
  const auto career = Player::GetCareerData();
  return career && IsAvailableMotivationPerk(motivation, *career);
}

// Judges the career only; whether the character already holds the perk is for the caller to test,
// as MakeAutomaticPerks does.
bool AutomaticPerkManager::IsAvailableMotivationPerk(Adventure::Tag motivation, const CareerData& career) {
  using T = Adventure::Tag;
  auto count = [&](T tag) { return career.CountTagInstances(tag); };
  const int n = count(motivation);
  // At least six instances of the tag are needed whatever the motivation, and for those in the
  // default case that is enough.
  if (n <= 5) return false;
  auto defeated = [&](Clan clan) {
    const auto index = static_cast<std::size_t>(clan);
    // A clan with no entry in the career's list counts as never defeated, which also keeps the
    // index within the list.
    return index < career.defeatedClans.size() ? career.defeatedClans[index] : 0;
  };
  switch (motivation) {
    case T::MotivationClanElk: return defeated(Clan::Elk) <= 10 - n;
    case T::MotivationClanEagle: return defeated(Clan::Eagle) <= 10 - n;
    case T::MotivationClanBear: return defeated(Clan::Bear) <= 10 - n;
    case T::MotivationClanless: return defeated(Clan::Clanless) <= 10 - n;
    case T::MotivationChristian:
      // Opposing deeds are allowed up to the number of instances beyond six, and falling from
      // grace weighs double. With 8 Christian instances the limit is 2, so one such fall uses it
      // up and any further opposing tag refuses the perk.
      return 2 * count(T::OutOfGodsGrace) + count(T::GoodPagan) + count(T::MotivationWorldly) +
                 count(T::MotivationPagan) <=
             n - 6;
    case T::MotivationPagan:
      // The same limit, but here each opposing tag weighs one: 7 pagan instances allow a single
      // opposing tag.
      return count(T::GoodChristian) + count(T::MotivationChristian) + count(T::MotivationWorldly) <= n - 6;
    default: return true;
  }
}

// The order of the tags decides: the first motivation whose perk is in the given ids wins, and
// later ones are not looked at.
std::optional<std::string> AutomaticPerkManager::GetCausePerkId(const std::vector<std::string>& perkIds,
                                                                const TagList& tags) {
  for (Adventure::Tag tag : tags) {
    const auto motivation = motivationPerks().find(tag);
    if (motivation != motivationPerks().end() && Holds(perkIds, motivation->second)) return motivation->second;
  }
  return std::nullopt;
}

std::optional<std::string> AutomaticPerkManager::GetCauseString(const std::vector<std::string>& perkIds,
                                                                const TagList& tags) {
  const auto id = GetCausePerkId(perkIds, tags);
  if (!id) return std::nullopt;
  const Perk* perk = Perk::Find(*id);
  if (!perk) return std::nullopt;
  return perk->name;
}

// Unlike the form that takes perk ids, this names the first motivation among the tags whether or
// not its perk is held. If that perk is not found the search ends with no result instead of trying
// the next tag.
std::optional<std::string> AutomaticPerkManager::GetCauseString(const TagList& tags) {
  for (Adventure::Tag tag : tags) {
    const auto motivation = motivationPerks().find(tag);
    if (motivation == motivationPerks().end()) continue;
    const Perk* perk = Perk::Find(motivation->second);
    if (!perk) return std::nullopt;
    return perk->name;
  }
  return std::nullopt;
}

}  // namespace kelvard
