/*
 * Chooses the title a life is remembered by and the glory that title is worth. GetBestMotivation
 * scores each motivation from the career's tags, the last choice, worship buildings, perks and one
 * memory, and returns the highest. The career's glory level then selects the column in that
 * motivation's row of titles. The two-argument GetTitle runs these steps in order and finally
 * replaces the bracketed tokens to suit the character's gender; the longer overload returns the
 * raw text with its tokens.
 */
#include "rules/LifeTitleFactory.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "career/AdventureManager.h"
#include "career/TokenReplacer.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "platform/engine/Log.h"
#include "rules/Glory.h"

namespace kelvard {

namespace {

using T = Adventure::Tag;
using Titles = std::array<const char*, 7>;  // glory tiers 1..6 and 7 on

// Looks only at the character's learned perks, not at those from equipment or home buildings.
bool Holds(const CharacterData& character, const std::string& perkId) {
  return std::find(character.perks.begin(), character.perks.end(), perkId) != character.perks.end();
}

// Wealth and Clanless are absent because GetTitle picks between several rows for them. Words in
// brackets such as [Son] and [Man] are tokens, replaced only after a title has been chosen. Of the
// Survival row just the first four entries are used.
const std::map<T, Titles>& TitleTable() {
  static const std::map<T, Titles> table{
      {T::MotivationHonor, {"the Sincere", "the Honorable", "the Dependable", "the Brave", "the Sterling",
                            "of Great Valor", "the All-Honored"}},
      {T::MotivationPride, {"the Vain", "the Proud", "the Self-Righteous", "the Worthy", "the Important", "the First",
                            "World-Center"}},
      {T::MotivationFamily, {"the [Son]", "the Family [Man]", "the Champion of His Kin", "of the Lineage",
                             "Keeper of the Bloodline ", "Kindred-Keeper", "the Ancestor"}},
      {T::MotivationCompassion, {"the Selfless", "the Compassionate", "the Altruist", "the Friend", "the Benevolent",
                                 "the Good", "the Friend Eternal"}},
      {T::MotivationSpite, {"the Petty", "the Spiteful", "the Villain", "the Hated", "the Evil", "the Ill-Born",
                            "the Demon"}},
      {T::MotivationGlory, {"the Forgotten", "the Glory-Seeker", "the Glorious", "the Extraordinary", "the Great",
                            "the Legend", "the Eternal"}},
      {T::MotivationSurvival, {"the Dead", "the Survivor", "the Cautious", "the Defender", "the Shrinking",
                               "the Shrinking", "the Shrinking"}},
      {T::MotivationPower, {"the Powerless", "the Powermonger", "the Forceful", "the Prince", "the Far-Ruling",
                            "the Supreme", "the Lord Eternal"}},
      {T::MotivationRomance, {"the Hopeless", "the Romantic", "the Lover", "the Love-Struct", "the Champion of Love",
                              "the Love-Mind", "of Love Eternal"}},
      {T::MotivationClanElk, {"the Calf", "the Elk", "the Elk Champion", "the Elkling", "Elk-Mind", "Elk-Soul",
                              "the Elk Eternal"}},
      {T::MotivationClanEagle, {"the Eaglet", "the Eagle", "the Eagle Champion", "the Majestic Eagle", "Eagle-Mind",
                                "Eagle-Soul", "the Eagle Eternal"}},
      {T::MotivationClanBear, {"the Cub", "the Bear", "the Bear Champion", "the Bearling", "Bear-Mind", "Bear-Soul",
                               "the Bear Eternal"}},
      {T::MotivationChristian, {"the Meek", "the Christian", "the Pious", "the Crusader", "the Saint", "the Apostle",
                                "the Angel"}},
      {T::MotivationPagan, {"the Superstitious", "the Pagan", "the Champion of the Gods", "the Blessed", "the Sage",
                            "Who Shall Rise Again", "the Deity"}},
      {T::MotivationWorldly, {"the Fool", "the Worldly", "the Doubter", "the Sensible", "the Champion of Reason",
                              "the Very Wise", "the Voice of Reason"}},
  };
  return table;
}

// Wealth has four rows with the same seven tiers. This one applies when the career fits neither
// trader, bandit nor thief, and it is the only one adjusted for money.
constexpr Titles kWealthPlain{"the Poor", "the Silverlust", "the Greedy", "the Hoarder", "the Traveller",
                              "the Far-Traveler", "Silver-Soul"};
constexpr Titles kWealthTrader{"the Haggler", "the Trader", "the Fur Merchant", "the Far-Trader",
                               "the Silver Merhant", "the World-Traveler", "the Legendary Trader"};
constexpr Titles kWealthBandit{"the Hoodlum", "the Bandit", "the Villain", "the Marauder", "the Brigand",
                               "the Thief-Warrior", "the Lord of Bandits"};
constexpr Titles kWealthThief{"the Pickpocket", "the Thief", "the Criminal", "the Robber", "the Owl", "the Spider",
                              "the Lord of Thieves"};
// Clanless has two rows: this one, and the next for a character with the "last_of_a_lost_clan"
// perk.
constexpr Titles kClanless{"the Lonely", "the Clanless", "the Independent", "the Champion of the Clanless",
                           "the Free", "the Lonely Soul", "the Clan on One"};
constexpr Titles kClanlessLynx{"the Last", "the Clanless", "the Independent", "the Lynx", "the Lynx-Mind",
                               "the Lynx-Soul", "the Lynx Eternal"};

// Titles for a holder of "tribal_king". They have no tiers, so the glory level changes neither the
// words nor the 2000 glory they bring. Every motivation in motivations() has an entry.
const std::map<T, const char*>& KingTitles() {
  static const std::map<T, const char*> table{
      {T::MotivationWealth, "the Silver [King]"},      {T::MotivationHonor, "the Honorable [King]"},
      {T::MotivationPride, "the Proud [King]"},        {T::MotivationFamily, "the Kindred [King]"},
      {T::MotivationCompassion, "the Good [King]"},    {T::MotivationSpite, "the Evil [King]"},
      {T::MotivationGlory, "the Glorious [King]"},     {T::MotivationSurvival, "the Defender [King]"},
      {T::MotivationPower, "the Ambitious [King]"},    {T::MotivationRomance, "the Romantic [King]"},
      {T::MotivationClanElk, "the Elk [King]"},        {T::MotivationClanEagle, "the Eagle [King]"},
      {T::MotivationClanBear, "the Bear [King]"},      {T::MotivationClanless, "the Free [King]"},
      {T::MotivationChristian, "the Christian [King]"}, {T::MotivationPagan, "the Pagan [King]"},
      {T::MotivationWorldly, "the Skeptic [King]"}};
  return table;
}

// Glory a title brings at each tier, with 7 and 8 sharing the default. Tiers are expected to start
// at 1, which the two-argument GetTitle ensures by returning early below 1200 glory.
int TierGlory(int tier) {
  switch (tier) {
    case 1: return 100;
    case 2: return 200;
    case 3: return 500;
    case 4: return 1000;
    case 5: return 2000;
    case 6: return 5000;
    default: return 10000;
  }
}

// Tier 1 maps to index 0, and tiers 7 and 8 both map to the last index, 6, because there are eight
// glory levels above zero but only seven titles.
std::size_t Column(int tier) { return static_cast<std::size_t>(std::clamp(tier, 1, 7) - 1); }

// to_chars writes the shortest form that reads back as the same float, so 3.5 logs as "3.5" where
// std::to_string would give "3.500000".
std::string FormatScore(float score) {
  std::array<char, 32> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), score);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::to_string(score);
}

}  // namespace

// The motivations that can win, each with the weight for points from buildings, perks and the
// memory. The order matters too: on equal scores the earlier entry wins.
const std::vector<LifeTitleFactory::Motivation>& LifeTitleFactory::motivations() {
  static const std::vector<Motivation> table{
      {T::MotivationChristian, 1.0f}, {T::MotivationClanBear, 1.0f}, {T::MotivationClanEagle, 1.0f},
      {T::MotivationClanElk, 1.0f},   {T::MotivationClanless, 1.0f}, {T::MotivationCompassion, 1.0f},
      {T::MotivationFamily, 0.75f},   {T::MotivationGlory, 0.35f},   {T::MotivationHonor, 1.5f},
      {T::MotivationPagan, 1.0f},     {T::MotivationPower, 1.0f},    {T::MotivationPride, 1.0f},
      {T::MotivationRomance, 2.0f},   {T::MotivationSpite, 1.25f},   {T::MotivationSurvival, 1.0f},
      {T::MotivationWealth, 0.75f},   {T::MotivationWorldly, 1.0f}};
  return table;
}

// A tag occurring several times counts each time.
int LifeTitleFactory::GetTagCount(const TagList& tags, Adventure::Tag tag) {
  return static_cast<int>(std::count(tags.begin(), tags.end(), tag));
}

// Returns the motivation with the highest score, or none when nothing scored above zero. A
// bestScore pointer, if given, receives the winning score, or 0 when there is no winner.
std::optional<Adventure::Tag> LifeTitleFactory::GetBestMotivation(const CareerData& career,
                                                                   const CharacterData& character,
                                                                   const TagList* lastChoiceTags, float* bestScore) {
  const auto& order = motivations();
  std::vector<float> scores(order.size(), 0.0f);
  auto indexOf = [&](T tag) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (order[i].tag == tag) return i;
    }
    return std::nullopt;
  };
  // Scales points by the motivation's weight: "for_romance" adds 3 * 2.0 = 6, while "for_glory"
  // adds only 2 * 0.35 = 0.7.
  auto addWeighted = [&](T tag, float times) {
    if (auto i = indexOf(tag)) scores[*i] += times * order[*i].weight;
  };

  // Each career tag is one plain point without the weight. Tags that are not motivations have no
  // index and are passed over.
  for (T tag : career.tags) {
    if (auto i = indexOf(tag)) scores[*i] += 1.0f;
  }
  if (lastChoiceTags) {
    for (T tag : *lastChoiceTags) {
      // The last choice grows with the character: at level 6 each of its motivation tags adds 5
      // points, at level 1 it adds nothing.
      if (auto i = indexOf(tag)) scores[*i] += static_cast<float>(character.level - 1);
    }
  }
  static const std::vector<std::pair<std::string, std::pair<T, float>>> kWorship{
      {"home_worship_christian_1", {T::MotivationChristian, 1.0f}},
      {"home_worship_christian_2", {T::MotivationChristian, 2.0f}},
      {"home_worship_christian_3", {T::MotivationChristian, 3.0f}},
      {"home_worship_pagan_1", {T::MotivationPagan, 1.0f}},
      {"home_worship_pagan_2", {T::MotivationPagan, 2.0f}},
      {"home_worship_pagan_3", {T::MotivationPagan, 3.0f}}};
  // Worship buildings add one point per tier before weighting. The worldly ones and the fountain
  // are not in the list and add nothing.
  for (const Perk& building : character.homeUpgrades) {
    for (const auto& [id, effect] : kWorship) {
      if (building.id == id) addWeighted(effect.first, effect.second);
    }
  }
  static const std::vector<std::pair<std::string, std::pair<T, float>>> kPerks{
      {"tribal_king", {T::MotivationPower, 3.0f}},         {"for_glory", {T::MotivationGlory, 2.0f}},
      {"for_christianity", {T::MotivationChristian, 3.0f}}, {"for_clan_bear", {T::MotivationClanBear, 3.0f}},
      {"for_clan_eagle", {T::MotivationClanEagle, 3.0f}},  {"for_clan_elk", {T::MotivationClanElk, 3.0f}},
      {"for_clanless", {T::MotivationClanless, 3.0f}},     {"for_family", {T::MotivationFamily, 3.0f}},
      {"for_compassion", {T::MotivationCompassion, 3.0f}}, {"for_honor", {T::MotivationHonor, 3.0f}},
      {"for_paganism", {T::MotivationPagan, 3.0f}},        {"for_power", {T::MotivationPower, 3.0f}},
      {"for_pride", {T::MotivationPride, 3.0f}},           {"for_romance", {T::MotivationRomance, 3.0f}},
      {"for_spite", {T::MotivationSpite, 3.0f}},           {"for_survival", {T::MotivationSurvival, 3.0f}},
      {"for_wealth", {T::MotivationWealth, 3.0f}},         {"for_worldly", {T::MotivationWorldly, 3.0f}}};
  for (const auto& [id, effect] : kPerks) {
    if (Holds(character, id)) addWeighted(effect.first, effect.second);
  }
  if (std::find(career.memories.begin(), career.memories.end(), "LYNX_BANNER") != career.memories.end()) {
    addWeighted(T::MotivationClanless, 4.0f);
  }

  std::optional<T> best;
  // Starting from 0 with a strict comparison is what leaves the result empty without any score,
  // and what lets the earlier entry keep a tie.
  float bestValue = 0.0f;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (scores[i] > bestValue) {
      bestValue = scores[i];
      best = order[i].tag;
    }
  }
  if (bestScore) *bestScore = bestValue;
  return best;
}

LifeTitle LifeTitleFactory::GetTitle(const CareerData& career, const CharacterData& character) {
  // The limit of 1200 is also the lower bound of glory level 1, so the code below never sees tier
  // 0. The two numbers have to change together.
  if (career.glory < 1200) return LifeTitle("the Mundane", 0);
  // The choice that led here weighs with the character's level.
  const std::optional<TagList> lastChoiceTags = AdventureManager::GetCurrentTags();
  float score = 0.0f;
  // The pointer leads into the local optional above, which outlives the call; null means there is
  // no last choice to weigh.
  const std::optional<T> motivation =
      GetBestMotivation(career, character, lastChoiceTags ? &*lastChoiceTags : nullptr, &score);
  if (motivation && platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Best fit motivator is " + std::string(Adventure::ToString(*motivation)) + " with " +
                         FormatScore(score) + " points.");
  }
  const LifeTitle raw = GetTitle(motivation, Glory::GetGloryLevel(career.glory), character, career);
  TokenReplacer::Options options;
  options.gender = character.gender;
  // Only the words change here; the glory of the raw title is carried over as it is.
  LifeTitle title(TokenReplacer(options).Detokenize(raw.title), raw.glory);
  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Life title " + raw.title + " became " + title.title);
  }
  return title;
}

// Maps a motivation and a tier to a raw title. Kingship is tested first and outranks tier and
// motivation, so even a king without any motivation gets a title of his own.
LifeTitle LifeTitleFactory::GetTitle(std::optional<Adventure::Tag> motivation, int gloryTier,
                                     const CharacterData& character, const CareerData& career) {
  if (Holds(character, "tribal_king")) {
    if (!motivation) return LifeTitle("the [King]", 2000);
    auto king = KingTitles().find(*motivation);
    return LifeTitle(king != KingTitles().end() ? king->second : "the [King]", 2000);
  }
  if (!motivation) return LifeTitle("the Unforeseen Error", 1000);

  const std::size_t column = Column(gloryTier);
  const int glory = TierGlory(gloryTier);
  switch (*motivation) {
    case T::MotivationWealth: {
      const int thief = GetTagCount(career.tags, T::Thief);
      const Titles* row = &kWealthPlain;
      // The rows are tried in a fixed order and the first match wins. A trader with 2 Trading and
      // 1 FarTravel tags has 3, which beats 2 Thief tags but not 3. After that, a warrior with at
      // least two Thief and two Violent tags is a bandit, and a holder of the "thief" perk needs
      // three Thief tags.
      if (Holds(character, "trader") &&
          GetTagCount(career.tags, T::Trading) + GetTagCount(career.tags, T::FarTravel) > thief) {
        row = &kWealthTrader;
      } else if (thief > 1 && GetTagCount(career.tags, T::Violent) > 1 && Holds(character, "warrior")) {
        row = &kWealthBandit;
      } else if (Holds(character, "thief") && thief >= 3) {
        row = &kWealthThief;
      }
      std::string title = (*row)[column];
      // At the two lowest tiers the plain titles speak of poverty and longing for silver, so a
      // career with enough money gets other words. The glory value stays that of the tier.
      if (row == &kWealthPlain && gloryTier == 1 && career.money >= 100) title = "the Unsuccesful";
      if (row == &kWealthPlain && gloryTier == 2 && career.money >= 250) title = "the Rich";
      return LifeTitle(title, glory);
    }
    case T::MotivationSurvival:
      // Tiers 1 to 4 read the table. From tier 5 on the title and its 2000 glory are fixed, so the
      // glory does not rise to 5000 or 10000 as it does for other motivations.
      if (gloryTier >= 1 && gloryTier <= 4) return LifeTitle(TitleTable().at(*motivation)[column], glory);
      return LifeTitle("the Shrinking", 2000);
    case T::MotivationClanless: {
      const Titles& row = Holds(character, "last_of_a_lost_clan") ? kClanlessLynx : kClanless;
      return LifeTitle(row[column], glory);
    }
    default: {
      auto it = TitleTable().find(*motivation);
      // Reached only by a tag that has no row, which cannot come from GetBestMotivation, as each
      // of its motivations has a row here or a case above.
      if (it == TitleTable().end()) return LifeTitle("the Unforeseen Error", 1000);
      return LifeTitle(it->second[column], glory);
    }
  }
}

}  // namespace kelvard
