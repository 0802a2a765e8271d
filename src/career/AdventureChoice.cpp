/*
 * Tests whether a choice may be offered to the character and carries out what it does once taken.
 * Part one records the choice and its tags, takes the price and adds glory; part two gives silver,
 * item, memory and perks, then passes the reward text to the AdventureManager and reports
 * achievements. Both parts reach the current life through the PlayerController and Player
 * singletons. The order inside part two matters: several steps ask what the career or account held
 * before this choice, so those tests come before the writes that would change the answer.
 */
#include "career/AdventureChoice.h"

#include <algorithm>
#include <array>
#include <utility>

#include "career/AdventureEntryPoint.h"
#include "career/AdventureManager.h"
#include "career/AdventureMemory.h"
#include "career/ContentReader.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameStats.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "rules/AutomaticPerkManager.h"
#include "rules/Equipment.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/Glory.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

template <class C, class V>
bool Holds(const C& list, const V& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool Debugging() { return GameVersion::ShouldDebug(); }

// A part memory taken again burns the whole faith.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kBurnedPairs{{
    {"BURNED_CHRISTIANITY_PART", "BURNED_CHRISTIANITY_ALL"},
    {"BURNED_PAGAN_PART", "BURNED_PAGAN_ALL"},
    {"BURNED_WORLDLY_PART", "BURNED_WORLDLY_ALL"},
}};

// Runs at the end of part two, so a fight choice is reported after the fight and not when it is
// picked. Ids without a case report nothing.
void ReportChoiceAchievements(int choiceId) {
  using A = SocialManager::Achievement;
  // The count lives in the player's total stats and is raised before it is sent, so the first
  // tournament reports 1. Without stats nothing is counted, yet the hard tournament's own
  // achievement is still reported.
  const auto raiseTournamentCount = [] {
    Player* player = Player::Instance();
    if (!player || !player->totalStats) return;
    ++player->totalStats->eternalTournamentCount;
    SocialManager::ReportAchievement(A::EternalTournamentChampion, player->totalStats->eternalTournamentCount);
  };
  switch (choiceId) {
    case AdventureChoice::EternalTournamentHard:
      SocialManager::ReportAchievement(A::EternalTournamentVeteran, 100.0);
      raiseTournamentCount();
      break;
    case AdventureChoice::EternalTournamentEasy:
    case AdventureChoice::EternalTournamentMedium:
      raiseTournamentCount();
      break;
    case 210: SocialManager::ReportAchievement(A::BrotherInLaw, 100.0); break;
    case 548: SocialManager::ReportAchievement(A::RuneSinger, 100.0); break;
    case 1279: SocialManager::ReportAchievement(A::Thickwood, 100.0); break;
    case 1328:
    case 1332:
    case 1338: SocialManager::ReportAchievement(A::RuinedVillage, 100.0); break;
    case 1340: SocialManager::ReportAchievement(A::ForeignStronghold, 100.0); break;
    case 1419: SocialManager::ReportAchievement(A::LynxBanner, 100.0); break;
    default: break;
  }
}

}  // namespace

// With no current character or career the answer is no, even for a choice that sets no conditions.
bool AdventureChoice::RequirementsMet() const {
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  if (!character || !career) return false;
  return RequirementsMet(*character, *career);
}

// Each condition that is set must hold, and the first one that fails ends the test. An empty
// string, 0, Undefined or Nothing switches its condition off. The price is not looked at here:
// with costMoney 50, requirementMoney 0 and 30 silver this returns true while CanAfford returns
// false, so a caller has to ask both.
bool AdventureChoice::RequirementsMet(const CharacterData& character, const CareerData& career) const {
  if (!requirementPerk.empty() && !CharacterHoldsPerk(character, requirementPerk)) return false;
  if (genderSpecific != Gender::Undefined && character.gender != genderSpecific) return false;
  if (career.money < requirementMoney) return false;
  for (const Adventure::Tag tag : requirementTags) {
    // The first Nothing ends the list, so {X, Nothing, Y} asks for X alone. ApplyPartOne reads its
    // tags differently and steps over a Nothing.
    if (tag == Adventure::Tag::Nothing) break;
    if (!Holds(career.tags, tag)) return false;
  }
  if (requirementChoice > 0 && !Holds(career.choices, requirementChoice)) return false;
  if (!requirementMemory.empty() && !Holds(career.memories, requirementMemory)) return false;
  if (!exclusionPerk.empty() && CharacterHoldsPerk(character, exclusionPerk)) return false;
  if (exclusionChoice > 0 && Holds(career.choices, exclusionChoice)) return false;
  if (exclusionTag != Adventure::Tag::Nothing && Holds(career.tags, exclusionTag)) return false;
  if (!exclusionMemory.empty() && Holds(career.memories, exclusionMemory)) return false;
  // An id made up of blanks counts as no requirement.
  if (!text::Trim(requiredEquipment).empty() && !Holds(character.selectedEquipment, requiredEquipment)) return false;
  return true;
}

bool AdventureChoice::CanAfford() const {
  // A free choice is affordable even when there is no career to read the silver from.
  if (costMoney <= 0) return true;
  const auto career = Player::GetCareerData();
  return career && career->money >= costMoney;
}

int AdventureChoice::GloryWithFactor(const CharacterData& character) const {
  // Rounds to whole glory after scaling: 10 glory with a factor of 1.13 is 11.3 and gives 11.
  return platform::math::RoundToInt(static_cast<float>(glory) * Glory::GetPerkAdventureGloryFactor(character));
}

int AdventureChoice::MoneyWithFactor(const CharacterData& character) const {
  // The strengths from perks and from home upgrades are added, not multiplied: 0.2 and 0.1 make a
  // factor of 1.3, and a reward of 50 becomes 65.
  const float factor = 1.0f + Perk::GetMaximumEffectStrength(Perk::EffectType::Money, character.perks) +
                       Perk::GetMaximumEffectStrength(Perk::EffectType::Money, character.homeUpgrades);
  return platform::math::RoundToInt(factor * static_cast<float>(rewardMoney));
}

void AdventureChoice::ApplyPartOne() const {
  PlayerController* controller = PlayerController::Instance();
  if (!controller) return;
  controller->AddChoice(id);
  if (Debugging() && tags.empty()) platform::Debug::Log("No tags found for " + text);
  for (const Adventure::Tag tag : tags) {
    // A Nothing is skipped and the loop goes on, so a tag placed after an empty entry is still
    // added. The default list holds three of them and adds no tag.
    if (tag == Adventure::Tag::Nothing) {
      if (Debugging()) platform::Debug::Log("Empty tag");
      continue;
    }
    controller->AddTag(tag);
    if (Debugging()) platform::Debug::Log(std::string(Adventure::ToString(tag)) + " added from choice " + text);
  }
  // Affordability was tested when the choice was offered; a refusal here changes nothing else.
  if (costMoney > 0) Player::PaySilver(costMoney);
  if (glory > 0) {
    if (const auto character = Player::GetCharacterData()) controller->AddGlory(GloryWithFactor(*character));
  }
}

// Gives nothing at all unless controller, character and career are all present.
void AdventureChoice::ApplyPartTwo() const {
  PlayerController* controller = PlayerController::Instance();
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  if (!controller || !character || !career) return;

  if (rewardMoney > 0) controller->AddMoney(MoneyWithFactor(*character));
  // Has to be asked before AddEquipment; afterwards the item would count as known and the reward
  // text would leave it out.
  const bool itemNewToAccount = !rewardEquipmentId.empty() && !EquipmentPersistentData::IsUnlocked(rewardEquipmentId);
  if (!rewardEquipmentId.empty()) controller->AddEquipment(rewardEquipmentId);

  if (!memory.empty()) {
    for (const auto& [part, all] : kBurnedPairs) {
      // The memory itself is stored further down, so this sees the career as it was before the
      // choice. The first BURNED_PAGAN_PART finds nothing held and is merely stored; the second
      // also adds BURNED_CHOICE_MADE and BURNED_PAGAN_ALL.
      if (memory == part && Holds(career->memories, memory)) {
        controller->AddMemory("BURNED_CHOICE_MADE");
        controller->AddMemory(std::string(all));
      }
    }
    // Tested before the memory is stored, so ageing is reset the first time and not again while
    // the memory is held.
    if (memory == "FOUNTAIN_OF_YOUTH" && !Holds(career->memories, memory)) controller->ResetAging();
    // Part two does not stop at a death: the memory, the perks and the reward text below are still
    // handled.
    if (AdventureMemory::IsGameOver(memory)) {
      if (Player* player = Player::Instance()) player->Die(glory);
    }
    // A raid is an event and not a lasting memory: it is not passed to AddMemory. The number of
    // buildings is logged before they are cleared.
    if (memory == AdventureMemory::HomeRaided) {
      GameStats::Log("home_raided", {{"buildings", std::to_string(character->homeUpgrades.size())},
                                     {"level", std::to_string(character->level)}});
      character->ClearHomeUpgrades();
    } else {
      controller->AddMemory(memory);
    }
  }

  const AutomaticPerkManager automatic(*this);
  std::vector<const Perk*> rewards;
  for (const Perk& perk : automatic.rewards()) {
    // The list keeps the addresses of these perks, not copies, so they must stay alive until
    // GetRewardText has read their names.
    character->AddPerk(perk.id);
    rewards.push_back(&perk);
  }
  if (const auto rewardText = GetRewardText(rewards, itemNewToAccount)) {
    if (AdventureManager* manager = AdventureManager::Instance()) manager->SetMessage(*rewardText);
  }

  if (AdventureMemory::IsLadiesMan(memory)) {
    SocialManager::ReportPartialAchievement(SocialManager::Achievement::LadiesMan, memory);
  }
  ReportChoiceAchievements(id);
}

// Asks the account at the time of the call, so it suits a caller that has not given the item yet.
std::optional<std::string> AdventureChoice::GetRewardText(const std::vector<const Perk*>& rewardPerks) const {
  return GetRewardText(rewardPerks, !rewardEquipmentId.empty() && !EquipmentPersistentData::IsUnlocked(rewardEquipmentId));
}

// The first piece opens the sentence and later ones follow a comma: 12 glory, 65 silver and a perk
// named Shield read "You gained 12 Glory, 65 Silver Coins, perk: Shield", and the perk alone reads
// "You gained perk: Shield".
std::optional<std::string> AdventureChoice::GetRewardText(const std::vector<const Perk*>& rewardPerks,
                                                          bool itemNewToAccount) const {
  std::string result;
  const auto piece = [&result](const std::string& text) { result += (result.empty() ? "You gained " : ", ") + text; };
  const auto character = Player::GetCharacterData();
  // Stands in when there is no character. It is a named local because the reference below may be
  // bound to it until the function returns.
  const CharacterData none;
  const CharacterData& who = character ? *character : none;
  if (glory > 0) piece(std::to_string(GloryWithFactor(who)) + " Glory");
  if (rewardMoney > 0) piece(std::to_string(MoneyWithFactor(who)) + " Silver Coins");
  if (!rewardEquipmentId.empty() && itemNewToAccount) {
    // An item the catalogue does not know has no perk to name; it is still given and unlocked.
    if (const auto itemPerk = Equipment::GetEquipmentPerk(rewardEquipmentId)) {
      piece(itemPerk->name);
    } else {
      platform::Debug::LogError("Reward item " + rewardEquipmentId + " of choice " + std::to_string(id) +
                                " is not in the catalogue");
    }
    // Building the text also unlocks the item for the account, so this is no plain query and
    // should not be called just to preview a reward.
    EquipmentPersistentData::Unlock(rewardEquipmentId);
  }
  for (const Perk* perk : rewardPerks) {
    if (!perk) continue;
    result += (result.empty() ? "You gained perk: " : ", perk: ") + perk->name;
  }
  if (result.empty()) return std::nullopt;
  return result;
}

// The strings are the keys used in the content files: a member can be renamed freely, a key only
// together with the content. A choice without "tags" keeps its three Nothing entries.
void AdventureChoice::ReadContent(ContentReader& reader) {
  reader.Read("id", id);
  reader.Read("text", text);
  reader.Read("nextScreenId", nextScreenId);
  reader.Read("characterId", characterId);
  reader.Read("isGlorious", isGlorious);
  reader.Read("glory", glory);
  reader.Read("gloryCombat", gloryCombat);
  reader.Read("rewardEquipmentId", rewardEquipmentId);
  reader.Read("rewardExperience", rewardExperience);
  reader.Read("rewardMoney", rewardMoney);
  reader.Read("costMoney", costMoney);
  reader.Read("requirementPerk", requirementPerk);
  reader.Read("requirementTags", requirementTags);
  reader.Read("requirementChoice", requirementChoice);
  reader.Read("requirementMemory", requirementMemory);
  reader.Read("requirementMoney", requirementMoney);
  reader.Read("exclusionPerk", exclusionPerk);
  reader.Read("exclusionChoice", exclusionChoice);
  reader.Read("exclusionTag", exclusionTag);
  reader.Read("exclusionMemory", exclusionMemory);
  reader.Read("memory", memory);
  reader.Read("tags", tags);
  reader.Read("genderSpecific", genderSpecific);
  reader.Read("requiredEquipment", requiredEquipment);
}

}  // namespace kelvard
