/*
 * Works out the reward lines and glory of a finished fight and then shows the lines. MakeRewards
 * first collects the facts of the fight, then builds the text in order: the outcome, the style
 * rewards, the adventure and perk adjustments, and the closing lines. The list mixes counted
 * rewards with uncounted lines such as blanks, and rewardCount follows only the counted ones,
 * which the layout relies on. ShowRoutine reads the finished list, so MakeRewards has to run
 * before ShowRewards.
 */
#include "combat/StyleRewardManager.h"

#include <algorithm>
#include <cmath>

#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Epic.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/gui/TextMesh.h"
#include "rules/AutomaticPerkManager.h"
#include "rules/Glory.h"
#include "rules/LifeTitleFactory.h"

namespace kelvard {

KELVARD_COMPONENT(StyleRewardManager);

namespace {

using platform::math::RoundToInt;

constexpr float kLineStep = 0.19f;
constexpr float kLineDepthStep = 0.01f;
constexpr float kColumnOffset = 1.25f;
constexpr float kMoveSeconds = 0.6f;  // game time

// A negative number brings its own minus sign; zero is written as "+0".
std::string Signed(int amount) { return (amount < 0 ? "" : "+") + std::to_string(amount); }

const TagList* TagsOrNone(const CombatAdventureContext& adventure) {
  return adventure.tags.empty() ? nullptr : &adventure.tags;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& StyleRewardManager::rewardGlories() {
  static const std::vector<std::pair<std::string, int>> table{
      {"First Blood", 10},   {"Not Breaking a Sweat", 15}, {"Quick Finish", 20}, {"High Drama", 20},
      {"Domination", 20},    {"Unwounded", 15},            {"Versatility", 20},  {"A Good Bashing", 20},
      {"A Mighty Blow", 20}, {"Aggression", 20},           {"Parrying", 20},     {"Accuracy", 10},
      {"Untouched", 30},     {"Test", 10},                 {"Glorious Death", 200},
  };
  return table;
}

int StyleRewardManager::GetRewardGloryOf(const std::string& name) {
  for (const auto& [rewardName, glory] : rewardGlories()) {
    if (rewardName == name) return glory;
  }
  // A name that is not in the table is worth nothing.
  return 0;
}

std::string StyleRewardManager::GetGloryRewardText(const std::string& text, int amount) {
  return Signed(amount) + " Glory from " + text;
}

void StyleRewardManager::Init() {
  rewards.clear();
  rewardGlory = 0;
}

// The first eleven rewards get a line each. The twelfth also gets its own line but starts the
// surplus, and each later one rewrites that line with the sum: a twelfth of 20 and a thirteenth of
// 15 read "+35 Glory from other rewards". The rewrite uses the last entry, so no uncounted line
// may be pushed between counted ones.
void StyleRewardManager::AddReward(const std::string& name, int glory, bool countRewardGlory) {
  ++rewardCount;
  if (rewardCount < maxRewards) {
    rewards.push_back(GetGloryRewardText(name, glory));
  } else if (rewardCount == maxRewards) {
    surplusRewards = glory;
    rewards.push_back(GetGloryRewardText(name, glory));
  } else {
    surplusRewards += glory;
    rewards.back() = "+" + std::to_string(surplusRewards) + " Glory from other rewards";
  }
  // Callers pass false for glory that MakeRewards adds up separately, such as the combat glory;
  // counting it here would add it twice.
  if (countRewardGlory) rewardGlory += glory;
}

void StyleRewardManager::AddReward(const std::string& name, bool countRewardGlory) {
  SocialManager::ReportPartialAchievement(SocialManager::Achievement::Collector, name);
  AddReward(name, GetRewardGloryOf(name), countRewardGlory);
}

void StyleRewardManager::MakeRewards(bool playerWon) {
  FightFacts facts;
  if (const Combat* combat = Combat::Instance()) {
    // The facts are copied out of the running fight, so the other overload works on plain data and
    // needs no Combat instance.
    if (combat->stats) facts.stats = *combat->stats;
    facts.combatTime = combat->combatTime;
    if (const Warrior* one = combat->warriorOne.get()) {
      facts.hasPlayerFighter = true;
      facts.playerHealth = one->health();
      facts.playerBaseHealth = one->baseHealth();
    }
    facts.adventure = combat->GetAdventureContext();
  }
  facts.opponent = Combat::opponent;
  MakeRewards(playerWon, facts);
}

void StyleRewardManager::MakeRewards(bool playerWon, const FightFacts& facts) {
  rewards.clear();
  rewardCount = 0;
  surplusRewards = 0;
  rewardGlory = 0;
  const CombatAdventureContext& adventure = facts.adventure;
  // The adventure scales glory only when it has an overlay and a last choice, and never below a
  // quarter.
  gloryFactor = adventure.hasOverlay && adventure.hasLastChoice ? std::max(adventure.gloryCombat, 0.25f) : 1.0f;
  const bool gloriousDeath = adventure.hasOverlay && adventure.hasLastChoice && adventure.isGlorious;

  const auto character = Player::GetCharacterData();
  int combatGlory = 0;
  perkGloryFactor = 0.0f;
  if (character) {
    perkGloryFactor = Glory::GetPerkGloryFactor(*character, facts.opponent.get(), playerWon, gloriousDeath,
                                                TagsOrNone(adventure));
    if (facts.opponent) combatGlory = Glory::GetCombatGlory(*character, *facts.opponent, 1.0f, playerWon);
  }

  if (playerWon) {
    MakeVictoryLines(facts, combatGlory);
  } else {
    rewards.emplace_back();
    AddReward("opponent", combatGlory, false);
    if (gloriousDeath) AddReward("Glorious Death", static_cast<int>(kGloriousDeathGlory), true);
    MakeDeathLines(facts, combatGlory);
  }
  MakeStyleRewards(playerWon, facts);

  // Style and combat glory form the base for both adjustments. With a base of 100, a gloryFactor
  // of 0.8 and a perkGloryFactor of 0.5, the lines read -20 for the adventure and +40 for bonuses,
  // and the total is 1.5 * 0.8 * 100 = 120. Each figure is rounded on its own, so the lines can
  // differ slightly from the total.
  const int b = rewardGlory + combatGlory;
  if (gloryFactor < 1.0f && b > 0) {
    AddReward("Adventure", -RoundToInt((1.0f - gloryFactor) * static_cast<float>(b)), false);
  } else if (gloryFactor > 1.0f && b > 0) {
    AddReward("Adventure", RoundToInt((gloryFactor - 1.0f) * static_cast<float>(b)), false);
  }
  if (perkGloryFactor > 0.0f && b > 0) {
    AddReward("bonuses", RoundToInt(perkGloryFactor * gloryFactor * static_cast<float>(b)), false);
  }
  const int total = RoundToInt((perkGloryFactor + 1.0f) * gloryFactor * static_cast<float>(b));
  const auto career = Player::GetCareerData();
  // The new glory is worked out here for the closing text and the epic points; the career record's
  // glory is not changed.
  const int newGlory = (career ? career->glory : 0) + total;

  if (playerWon) {
    rewards.emplace_back();
    rewards.push_back("You now have " + std::to_string(newGlory) + " Glory - " + Glory::GetGloryDescription(newGlory));
    return;
  }
  if (lifeTitle.glory > 0) AddReward("\"" + lifeTitle.title + "\"", lifeTitle.glory, true);
  const int epic = Epic::GetEpicPointsForCareer(newGlory);
  if (epic >= 1) {
    Player::AddEpic(epic);
    rewards.push_back("+" + std::to_string(epic) + " Epic Points");
  }
}

void StyleRewardManager::MakeVictoryLines(const FightFacts& facts, int combatGlory) {
  const CombatAdventureContext& adventure = facts.adventure;
  if (adventure.hasOverlay && adventure.screenId >= 1) {
    int epic = 2;
    // Two points are the rule for a won adventure fight. On screen 122, choice 155 pays none and
    // choice 156 pays one.
    if (adventure.screenId == 122) {
      if (adventure.choiceId == 155) epic = 0;
      else if (adventure.choiceId == 156) epic = 1;
    }
    if (epic >= 1) {
      Player::AddEpic(epic);
      rewards.push_back("+" + std::to_string(epic) + " Epic Points");
    }
    if (GameVersion::versionType() == GameVersion::VersionType::Beta) {
      Player::AddEpic(2);
      rewards.push_back("+2 Epic Points Beta Bonus");
    }
  }
  // The blank entry leaves a gap in the layout and is not counted as a reward.
  rewards.emplace_back();
  rewards.push_back("+" + std::to_string(combatGlory) + " Glory from Victory");
}

void StyleRewardManager::MakeDeathLines(const FightFacts& facts, int /*combatGlory*/) {
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  if (career) {
    lifeTitle = career->title;
    // A title the career already has is kept; otherwise one is made now and stored back, so later
    // readers find the same title.
    if (lifeTitle.title.empty() && character) lifeTitle = LifeTitleFactory::GetTitle(*career, *character);
    career->title = lifeTitle;
  }
  const auto playerData = Player::GetPlayerData();
  if (playerData && playerData->lastChoice > 0 && facts.adventure.hasLastChoice && character) {
    const auto cause = AutomaticPerkManager::GetCauseString(character->perks, facts.adventure.tags);
    if (cause && !cause->empty()) AddReward("dieing " + *cause, static_cast<int>(kGloriousDeathGlory), true);
  }
  if (career && career->money > 100) AddReward("Wealth", Glory::GetWealthGlory(career->money), true);
}

void StyleRewardManager::MakeStyleRewards(bool playerWon, const FightFacts& facts) {
  const CombatStats& stats = facts.stats;
  if (stats.GetTotalHitsReceived() < 1) {
    // The two rewards exclude each other: a fighter who was hit can only earn the second, and only
    // with health at or above its base value.
    AddReward("Untouched");
  } else if (facts.hasPlayerFighter && facts.playerHealth >= facts.playerBaseHealth) {
    AddReward("Unwounded");
  }
  if (stats.wounds > 0 && stats.woundsInflicted > 0 && stats.wasExhaustedOpponent > 0 && stats.wasExhaustedPlayer > 0) {
    AddReward("High Drama");
  }
  // At least five dominating hits are needed, and fewer than half as many received. Five against
  // two passes, as 4 < 5; five against three does not, as 6 is not below 5.
  if (stats.hitCountDomination > 4 && 2 * stats.hitReceivedCountDomination < stats.hitCountDomination) {
    AddReward("Domination");
  }
  if (stats.wasTired == 0 && playerWon) AddReward("Not Breaking a Sweat");
  if (stats.wasFirstBlood > 0) AddReward("First Blood");
  if (stats.GetAccuracy() >= 0.9f) AddReward("Accuracy");
  if (facts.combatTime < 10.0f && playerWon) AddReward("Quick Finish");
  if (stats.hitsBash > 2) {
    // Versatility asks for three or more hits of each of the four kinds, the bash being checked by
    // the outer test.
    if (stats.hitsCFast > 2 && stats.hitsFast > 2 && stats.hitsPower > 2) AddReward("Versatility");
    if (stats.hitsBash > 10) AddReward("A Good Bashing");
  }
  if (playerWon && stats.killHitDamage > 30) AddReward("A Mighty Blow");
  if (stats.hasBlocked == 0) AddReward("Aggression");
}

// ---- showing ---------------------------------------------------------------------------------

std::vector<platform::Vector3> StyleRewardManager::TargetLocalPositions() const {
  const platform::Vector3 up = platform::Vector3::up();
  const platform::Vector3 forward = platform::Vector3::forward();
  const platform::Vector3 right = platform::Vector3::right();
  const int n = static_cast<int>(rewards.size());
  // Only the shown rewards take part in the layout: past the cap they share one line.
  const int rc = std::min(rewardCount, maxRewards);
  std::vector<platform::Vector3> positions;
  positions.reserve(rewards.size());
  int j = 0;
  for (int i = 0; i < n; ++i) {
    const float depth = -kLineDepthStep * static_cast<float>(i);
    // Up to six counted rewards stand in one column, every entry a line below the one before.
    if (rc <= 6) {
      positions.push_back(up * (-kLineStep * static_cast<float>(i + 1)) + forward * depth);
    } else if (n - rc - 3 < i && i < n - 2) {
      const int row = n - rc + j / 2 - 1;
      const float side = j % 2 == 0 ? -kColumnOffset : kColumnOffset;
      positions.push_back(up * (-kLineStep * static_cast<float>(row)) + forward * depth + right * side);
      ++j;
    } else {
      positions.push_back(up * (-kLineStep * static_cast<float>(std::min(i, 11))) + forward * depth);
    }
  }
  return positions;
}

void StyleRewardManager::ShowRewards(bool /*playerWon*/) { StartRoutine(ShowRoutine()); }

platform::Routine StyleRewardManager::ShowRoutine() {
  co_await platform::Seconds(1.0f);
  // Skipping is allowed only after the first second, so a press still left over from the fight
  // does not count.
  readyToSkip = true;
  co_await platform::Seconds(1.0f);
  // One target is made for every entry, blanks included, so the index into rewards also fits
  // targets. A blank keeps its gap without an object.
  const auto targets = TargetLocalPositions();
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    if (rewards[i].empty()) continue;
    platform::GameObject* line = platform::GameObject::Instantiate(rewardObjectTemplate);
    // If the template cannot be made, a bare object takes its place and the sequence goes on
    // without visible text.
    if (!line) line = &platform::GameObject::Create("Reward");
    if (auto* text = line->GetComponentInChildren<platform::TextMesh>(true)) text->text = rewards[i];
    platform::Vector3 start = platform::Vector3::up() * -10.0f;
    if (titlePosition) {
      line->transform().SetParent(&titlePosition->transform(), false);
      start = titlePosition->transform().up() * -10.0f;
    }
    line->transform().localRotation = platform::Quaternion::identity();
    line->transform().localPosition = start;
    shownLines.emplace_back(*line);
    StartRoutine(MoveLine(platform::Ref<platform::GameObject>(*line), start, targets[i]));
    // After a skip the remaining lines follow one per frame; each still glides to its place.
    if (skipped) {
      co_await platform::NextFrame();
    } else {
      const float until = platform::Time::time + 1.0f;  // game time
      // The wait checks skipped as well, so a press ends it at once and not only after the full
      // second.
      co_await platform::Until([this, until] { return skipped || platform::Time::time >= until; });
    }
  }
}

platform::Routine StyleRewardManager::MoveLine(platform::Ref<platform::GameObject> line, platform::Vector3 from,
                                               platform::Vector3 to) {
  float elapsed = 0.0f;
  // The line may be destroyed while the routine is suspended, so the reference is tested again
  // after each wait. The share is capped at 1, which puts the last step exactly on the target.
  while (line && elapsed < kMoveSeconds) {
    co_await platform::NextFrame();
    elapsed += platform::Time::deltaTime;
    if (line) line->transform().localPosition = platform::Vector3::Lerp(from, to, std::min(elapsed / kMoveSeconds, 1.0f));
  }
}

void StyleRewardManager::Update() {
  if (readyToSkip && (platform::Input::anyKey() || platform::Input::touchCount() > 0)) skipped = true;
}

void StyleRewardManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("rewardObjectTemplate", rewardObjectTemplate);
  if (platform::GameObject* anchor = fields.ObjectRef("titlePosition")) titlePosition = anchor;
}

}  // namespace kelvard
