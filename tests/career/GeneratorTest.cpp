/*
 * Checks how opponents are generated from short templates. GenericOpponentData turns its
 * properties into a token name such as _medium_pagan_bear_warrior, which becomes the base record's
 * name; GenericOpponent reads those words back and, together with the player's progress, draws a
 * whole character. The draws are seeded from the record's id, its token name and the victory
 * count, so the loops over ids and victories give the same opponents on each run.
 * GenericCharactersAsset holds the templates and the opponents already made, and the fixture
 * resets it around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "career/GenericCharactersAsset.h"
#include "core/CoreTestSupport.h"
#include "platform/engine/Trace.h"
#include "core/StringSplit.h"
#include "rules/Equipment.h"
#include "rules/HomeUpgrade.h"

namespace kelvard::test {
namespace {

using Progress = GenericOpponent::PlayerProgress;
using Difficulty = GenericOpponentData::Difficulty;

bool Has(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

class GeneratorTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Engine();
    // The asset is one shared instance. This drops what an earlier suite left in it, and TearDown
    // drops what this one made.
    GenericCharactersAsset::Reset();
    Perk::LoadPerks();
  }
  void TearDown() override {
    GenericCharactersAsset::Reset();
    CoreTest::TearDown();
  }

  // Skips the template and hands the generator a base record whose name already holds the words.
  // In progress the tier comes first and the victory count last.
  static std::shared_ptr<CharacterData> Make(const std::string& tokenName, Progress progress, int id = 9000) {
    CharacterData base;
    base.id = id;
    base.name = tokenName;
    return GenericOpponent::GetGenericCharacterData(base, progress);
  }
};

TEST_F(GeneratorTest, TokenNamesListThePropertiesInOrder) {
  // The order in the name is fixed and does not follow the JSON: the last case lists gender before
  // alignment and age, yet gives _easy_young_goodguy_female. Enum values may be numbers or words
  // in any letter case, and a difficulty that is left out or Undefined reads as medium.
  const struct {
    const char* json;
    const char* name;
  } cases[] = {
      {R"({"id": 1})", "_medium"},
      {R"({"difficulty": "Undefined"})", "_medium"},
      {R"({"difficulty": "Random"})", "_random"},
      {R"({"difficulty": "Medium", "religion": "Pagan", "clan": "Bear", "special": ["warrior"]})",
       "_medium_pagan_bear_warrior"},
      {R"({"difficulty": 4, "ageModifier": 2, "religion": 1, "clan": 5, "difference": 1, "faction": 1,
           "alignment": 2, "gender": 0, "personality": 1, "special": ["thief"], "forcedPerks": ["dauntless"]})",
       "_hard_old_christian_foreigner_randomdiff_wildling_badguy_randomgender_openminded_thief_dauntless"},
      {R"({"difficulty": "easy", "gender": "female", "alignment": "good", "ageModifier": "young"})",
       "_easy_young_goodguy_female"},
  };
  for (const auto& c : cases) {
    const auto data = platform::json::Parse(c.json).get<GenericOpponentData>();
    EXPECT_EQ(data.GetDummyName(), c.name) << c.json;
    EXPECT_EQ(data.GetBaseCharacter()->name, c.name);
  }
}

TEST_F(GeneratorTest, ABadTemplateIsReportedAndLeftOut) {
  // The four bad entries are an unknown word, a number outside the enum, an id given as text and a
  // plain string where a list belongs.
  const auto document = platform::json::Parse(R"({"genericOpponents": [
      {"id": 9001, "difficulty": "Easy"},
      {"id": 9002, "difficulty": "Impossible"},
      {"id": 9003, "clan": 42},
      {"id": "9004"},
      {"id": 9005, "special": "bandit"},
      {"id": 9006, "gender": "Female"}]})");
  std::vector<std::string> faults;
  // A fault drops its own entry and the reading goes on, so 9001 and 9006 remain. The fault list
  // is optional, as the last call shows.
  const auto asset = GenericCharactersAsset::FromJson(document, &faults);
  ASSERT_EQ(asset.genericOpponents.size(), 2u);
  EXPECT_EQ(asset.genericOpponents[1].id, 9006);
  ASSERT_EQ(faults.size(), 4u);
  // The index in the message is the position in the document, not in the list of templates that
  // were kept.
  EXPECT_NE(faults[0].find("genericOpponents[1]: difficulty"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("clan"), std::string::npos) << faults[1];
  EXPECT_TRUE(GenericCharactersAsset::FromJson(platform::json::Parse("{}")).genericOpponents.empty());
}

TEST_F(GeneratorTest, AddingATemplateFindsAnEqualOne) {
  GenericCharactersAsset asset;
  GenericOpponentData bear;
  bear.clan = Clan::Bear;
  // The first id given out in an empty asset is 9001, and a template that is new gets the next
  // one.
  EXPECT_EQ(asset.AddCharacter(bear), 9001);
  GenericOpponentData same = bear;
  // A different id does not make a template different; the caller gets back the id of the stored
  // one.
  same.id = 77;
  EXPECT_EQ(asset.AddCharacter(same), 9001) << "equal by token name";
  GenericOpponentData other;
  other.difficulty = Difficulty::Hard;
  EXPECT_EQ(asset.AddCharacter(other), 9002);
  EXPECT_EQ(asset.genericOpponents.size(), 2u);
  EXPECT_NE(asset.GetCharacterData(9002), nullptr);
  EXPECT_EQ(asset.GetCharacterBase(9002)->name, "_hard");
  EXPECT_EQ(asset.GetCharacterBase(1), nullptr);
}

TEST_F(GeneratorTest, TheShippedTemplatesOfTheFights) {
  // The templates the adventures' fights name, by id.
  const std::map<int, std::string> fights{
      {9001, "_easy"},          {9002, "_easy_young"},         {9003, "_easy_bandit"},
      {9004, "_easy_wildling"}, {9005, "_medium"},             {9006, "_medium_bandit"},
      {9009, "_medium_pagan_bear_warrior"},  {9010, "_medium_christian_foreigner_warrior"},
      {9011, "_medium_randomgender"},        {9012, "_medium_female_warrior"},
      {9024, "_medium_randomdiff_thief"},    {9025, "_medium_randomdiff_wildling"},
      {9029, "_easy_female"},   {9030, "_hard_worldly_warrior"}};
  const auto& asset = GenericCharactersAsset::GetInstance();
  for (const auto& [id, name] : fights) {
    ASSERT_NE(asset.GetCharacterData(id), nullptr) << id;
    EXPECT_EQ(asset.GetCharacterData(id)->GetDummyName(), name);
  }
  // Together the templates use every word the generator reads.
  std::set<std::string> words;
  // Collects the vocabulary of all templates, so the tests that run over the shipped templates
  // also pass through each of the words below.
  for (const auto& t : asset.genericOpponents) {
    for (const auto& w : text::Split(t.GetDummyName(), "_", true)) words.insert(w);
  }
  for (const char* w : {"easy", "medium", "hard", "randomdiff", "random", "christian", "pagan", "worldly", "elk", "bear",
                        "eagle", "clanless", "trader", "thief", "bandit", "hunter", "warrior", "wildling", "foreigner",
                        "goodguy", "badguy", "old", "young", "female", "randomgender", "shaman", "openminded",
                        "conservative", "organized", "impulsive", "social", "loner", "friendly", "selfish", "stable",
                        "moody"}) {
    EXPECT_TRUE(words.contains(w)) << w;
  }
}

TEST_F(GeneratorTest, TheSameTemplateAndProgressGiveTheSameOpponent) {
  for (const auto& t : GenericCharactersAsset::GetInstance().genericOpponents) {
    const auto base = t.GetBaseCharacter();
    const Progress progress{3, 9, 17};
    const auto a = GenericOpponent::GetGenericCharacterData(*base, progress);
    const auto b = GenericOpponent::GetGenericCharacterData(*base, progress);
    // Comparing the JSON text covers all serialized fields at once, including the order of perks
    // and equipment.
    EXPECT_EQ(platform::Json(*a).dump(), platform::Json(*b).dump()) << base->name;
    // GenerateKey raises the id of the record it works on, so the generator has to work on a copy
    // for this to hold.
    EXPECT_EQ(base->id, t.id) << "the base record is never changed";
  }
}

TEST_F(GeneratorTest, VictoriesChangeTheSeed) {
  // Over a spread of templates, another victory count must make some opponent differ.
  int differing = 0;
  for (const auto& t : GenericCharactersAsset::GetInstance().genericOpponents) {
    const auto base = t.GetBaseCharacter();
    const auto a = GenericOpponent::GetGenericCharacterData(*base, {2, 5, 0});
    // Differs from the line above in the victory count alone. Another seed may still draw the same
    // result, so the test asks for more than 10 differing templates rather than all of them.
    const auto b = GenericOpponent::GetGenericCharacterData(*base, {2, 5, 1});
    if (platform::Json(*a).dump() != platform::Json(*b).dump()) ++differing;
  }
  EXPECT_GT(differing, 10);
}

TEST_F(GeneratorTest, TheKeyAndTheTextHash) {
  // Fixed values: a hash that changed between builds would change every saved opponent's seed.
  EXPECT_EQ(GenericOpponent::HashText(""), static_cast<int>(2166136261u));
  // These are the 32-bit FNV-1a results. The cast to int is needed because the unsigned value does
  // not fit and turns negative.
  EXPECT_EQ(GenericOpponent::HashText("a"), static_cast<int>(0xe40c292cu));
  CharacterData record;
  record.id = 9005;
  // The key joins id, name hash and victories by exclusive or: 9005 ^ 13 ^ 3 is 8995. The id is
  // raised afterwards, so the next key for the same record differs.
  EXPECT_EQ(GenericOpponent::GenerateKey(record, 3), 9005 ^ 13 ^ 3) << "no generic key hashes as 13";
  EXPECT_EQ(record.id, 9006);
  record.genericKey = "_medium";
  // The id used is the raised 9006, and a victory count of 0 leaves the key unchanged.
  EXPECT_EQ(GenericOpponent::GenerateKey(record, 0), 9006 ^ GenericOpponent::HashText("_medium"));
}

TEST_F(GeneratorTest, EveryKeyRaisesTheId) {
  // One key for the main steps, one per level setting, one each for first name and nickname.
  const struct {
    // _easy uses one main key, one level key and two name keys, which makes 4. _bear_warrior sets
    // no level and needs 3, while _hard_easy sets it twice and needs 5.
    const char* name;
    int keys;
  } cases[] = {{"_easy", 4}, {"_medium_randomdiff_thief", 5}, {"_bear_warrior", 3}, {"_hard_easy", 5}};
  for (const auto& c : cases) EXPECT_EQ(Make(c.name, {2, 4, 0}, 9000)->id, 9000 + c.keys) << c.name;
}

TEST_F(GeneratorTest, LevelBandsByPlayerTier) {
  // Each row gives the range of levels and of the factor that SetLevel returns for one difficulty
  // at one tier. The factor is what SetHomeUpgrades takes, and Easy gives 0 at every tier.
  const struct {
    Difficulty band;
    int tier, low, high;
    double factorLow, factorHigh;
  } cases[] = {
      {Difficulty::Easy, 1, 0, 0, 0, 0},        {Difficulty::Easy, 2, 2, 2, 0, 0},
      {Difficulty::Easy, 3, 7, 8, 0, 0},        {Difficulty::Easy, 4, 10, 12, 0, 0},
      {Difficulty::Medium, 1, 1, 1, -0.25, 0.65}, {Difficulty::Medium, 2, 3, 5, -0.25, 0.65},
      {Difficulty::Medium, 3, 6, 12, -0.25, 0.65}, {Difficulty::Medium, 4, 13, 19, -0.25, 0.65},
      {Difficulty::Hard, 1, 3, 3, 0.5, 0.95},   {Difficulty::Hard, 2, 7, 8, 0.5, 0.95},
      {Difficulty::Hard, 3, 12, 14, 0.5, 0.95}, {Difficulty::Hard, 4, 15, 24, 0.5, 0.95},
  };
  for (const auto& c : cases) {
    std::set<int> levels;
    // The id serves as the seed here; 200 of them are enough to reach each level of the widest
    // band, 15 to 24.
    for (int seed = 0; seed < 200; ++seed) {
      CharacterData record;
      record.id = seed;
      const double factor = GenericOpponent::SetLevel(c.band, c.tier, record, 0);
      EXPECT_GE(record.level, c.low);
      EXPECT_LE(record.level, c.high);
      // The small margin allows for rounding at the ends of the range.
      EXPECT_GE(factor, c.factorLow - 1e-9);
      EXPECT_LE(factor, c.factorHigh + 1e-9);
      levels.insert(record.level);
    }
    // With hard at tier 4 the set must hold 24 - 15 + 1 = 10 different levels, so a range drawn
    // too narrow fails here although it passes the limits above.
    EXPECT_EQ(static_cast<int>(levels.size()), c.high - c.low + 1)
        << "every level of the band is reached, band " << static_cast<int>(c.band) << " tier " << c.tier;
  }
}

TEST_F(GeneratorTest, BuildingsFollowTheFactor) {
  const auto defaults = HomeUpgrade::defaultBuildingIds();
  // A factor of 0 or below adds nothing to the default buildings.
  for (const double factor : {0.0, -0.25, -1.5}) {
    CharacterData record;
    GenericOpponent::SetHomeUpgrades(record, factor);
    EXPECT_EQ(record.homeUpgradesIds(), std::vector<std::string>(defaults.begin(), defaults.end())) << factor;
  }
  const auto added = [&defaults](const CharacterData& r) {
    // Counts the buildings beyond the defaults, which every record has.
    return std::count_if(r.homeUpgradesIds().begin(), r.homeUpgradesIds().end(),
                         [&](const std::string& id) { return !Has({defaults.begin(), defaults.end()}, id); });
  };
  CharacterData few;
  few.level = 1;
  GenericOpponent::SetHomeUpgrades(few, 0.25);  // 0.25 x 8: two buildings at tier 1
  EXPECT_EQ(added(few), 2);
  CharacterData many;
  many.level = 12;
  many.perks = {"bear_clan", "pagan"};
  GenericOpponent::SetHomeUpgrades(many, 0.95);
  EXPECT_GT(added(many), 4);
}

TEST_F(GeneratorTest, WhatTheWordsOfATemplateGive) {
  // An ASSERT inside a check leaves just that lambda, so the remaining rows still run.
  const struct Case {
    const char* name;
    Progress progress;
    std::function<void(const CharacterData&)> check;
  } cases[] = {
      {"_easy", {1, 1, 0},
       [](const CharacterData& r) {
         // Easy at tier 1 has the single level 0 and the factor 0, which explains the bare home
         // below.
         EXPECT_EQ(r.level, 0);
         EXPECT_EQ(r.homeUpgradesIds().size(), 3u) << "factor 0: the default buildings only";
         EXPECT_TRUE(Has(r.perks, "weak_hearted"));
         EXPECT_EQ(r.wounds, 1);
       }},
      {"_easy", {1, 2, 0}, [](const CharacterData& r) { EXPECT_FALSE(Has(r.perks, "weak_hearted")); }},
      {"_medium_pagan_bear_warrior", {2, 5, 0},
       [](const CharacterData& r) {
         // 3 to 5 is the medium band at tier 2.
         EXPECT_GE(r.level, 3);
         EXPECT_LE(r.level, 5);
         EXPECT_EQ(r.clan, Clan::Bear);
         EXPECT_EQ(r.religion, Religion::Pagan);
         ASSERT_GE(r.perks.size(), 3u);
         // The order of perks matters: clan first, faith second, and the personality in third
         // place, as the badguy row relies on.
         EXPECT_EQ(r.perks[0], "bear_clan");
         EXPECT_EQ(r.perks[1], "pagan");
         EXPECT_TRUE(Has(r.perks, "warrior"));
         ASSERT_FALSE(r.availableSkins.empty());
         EXPECT_EQ(r.availableSkins[0], "warrior_warrior");
         EXPECT_EQ(r.Texture(), "warrior_warrior");
       }},
      {"_hard", {3, 10, 0},
       [](const CharacterData& r) {
         EXPECT_GE(r.level, 12);
         EXPECT_LE(r.level, 14);
       }},
      {"_medium_goodguy", {2, 5, 4},
       [](const CharacterData& r) {
         EXPECT_TRUE(Has(r.perks, "friendly"));
         EXPECT_EQ(r.personality, Personality::Friendly);
       }},
      {"_medium_badguy", {2, 5, 4},
       [](const CharacterData& r) {
         EXPECT_EQ(r.perks[2], "selfish");
         EXPECT_EQ(r.personality, Personality::Selfish);
       }},
      {"_easy_female", {2, 5, 0},
       [](const CharacterData& r) {
         EXPECT_EQ(r.gender, Gender::Female);
         // rfind with start 0 returns 0 only when the item begins with the prefix, so this rules
         // out beards of any kind.
         for (const auto& item : r.equipment) EXPECT_NE(item.rfind("beard_", 0), 0u) << item;
       }},
      {"_medium_christian_foreigner_warrior", {3, 10, 0},
       [](const CharacterData& r) {
         EXPECT_EQ(r.clan, Clan::Foreigner);
         EXPECT_TRUE(Has(r.equipment, "shield_dragon"));
         // Medium at tier 3 covers levels 6 to 12, so either helmet can be right and the level
         // drawn decides which.
         EXPECT_TRUE(Has(r.equipment, r.level >= 8 ? "helmet_eyeslits" : "helmet_norman"));
         const auto& t = GenericOpponent::Names();
         // The first word of the name, without the nickname that follows the space.
         const std::string first = r.name.substr(0, r.name.find(' '));
         EXPECT_TRUE(Has(t.genericNamesForeignMale, first) || first == t.specialNameMale) << r.name;
       }},
      {"_hard_pagan_shaman", {2, 6, 0},
       [](const CharacterData& r) {
         EXPECT_TRUE(Has(r.perks, "proud_in_the_old_ways"));
         EXPECT_TRUE(Has(r.perks, "shaman"));
         EXPECT_TRUE(Has(r.equipment, "hat_shaman"));
       }},
      {"_medium_old", {3, 10, 0}, [](const CharacterData& r) { EXPECT_EQ(r.aging, 2) << "no further ageing"; }},
      {"_easy_young", {4, 14, 0}, [](const CharacterData& r) { EXPECT_EQ(r.aging, 0); }},
      {"_easy_wildling", {2, 4, 0},
       [](const CharacterData& r) {
         EXPECT_EQ(r.clan, Clan::Clanless);
         EXPECT_EQ(r.perks[0], "clanless");
         EXPECT_TRUE(Has(r.equipment, "sword_saex"));
         EXPECT_EQ(r.homeUpgradesIds().size(), 3u) << "a wildling's factor falls below 0";
       }},
      {"_medium_impulsive_bandit", {2, 5, 0},
       [](const CharacterData& r) {
         EXPECT_EQ(r.personality, Personality::Impulsive) << "a fixed personality stays";
         EXPECT_TRUE(Has(r.perks, "thief"));
       }},
      {"_medium_darkness_brightness_evil", {2, 5, 0},
       [](const CharacterData& r) {
         // None of the three words names a property, so they are ignored and the clan is drawn
         // from the usual three.
         EXPECT_TRUE(r.clan == Clan::Elk || r.clan == Clan::Bear || r.clan == Clan::Eagle);
       }},
      {"_medium_worldly_dauntless", {2, 5, 0},
       [](const CharacterData& r) {
         EXPECT_TRUE(Has(r.perks, "dauntless"));
         // A forced perk can also supply the nickname.
         EXPECT_NE(r.name.find("the Dauntless"), std::string::npos) << r.name;
       }},
      {"_random_female_hunter", {3, 10, 0},
       [](const CharacterData& r) {
         // At tier 3 the bands are 7 to 8, 6 to 12 and 12 to 14, so 6 is the lowest level
         // possible.
         EXPECT_GE(r.level, 6) << "a Random template meets the player in one of the three bands";
         EXPECT_TRUE(Has(r.perks, "hunter"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = Make(c.name, c.progress);
    EXPECT_EQ(record->genericKey, c.name);
    c.check(*record);
  }
}

TEST_F(GeneratorTest, ABanditWithoutNicknameIsTheBandit) {
  int bandits = 0;
  // Each victory count seeds another bandit. Which of them end up as the Bandit is a matter of the
  // draw, so the test asks for at least one.
  for (int v = 0; v < 60; ++v) {
    const auto r = Make("_medium_foreigner_bandit", {2, 5, v});
    // A foreigner draws no nickname: a perk names him, or he is the Bandit.
    EXPECT_NE(r->name.find(' '), std::string::npos) << r->name;
    if (r->name.ends_with(" the Bandit")) ++bandits;
    // A bandit's personality is drawn from these four.
    EXPECT_TRUE(r->personality == Personality::Loner || r->personality == Personality::Impulsive ||
                r->personality == Personality::Selfish || r->personality == Personality::Moody);
  }
  EXPECT_GT(bandits, 0);
}

// Every shipped template, at every tier: a whole opponent of known parts.
TEST_F(GeneratorTest, ShippedTemplatesMakeWholeOpponents) {
  const auto& templates = GenericCharactersAsset::GetInstance().genericOpponents;
  ASSERT_GE(templates.size(), 24u);
  std::set<std::string> names;
  int darkHaired = 0, jewelled = 0;
  for (const auto& t : templates) {
    for (int tier = 1; tier <= 4; ++tier) {
      for (int v = 0; v < 3; ++v) {
        // Tiers 1 to 4 give 1, 5, 9 and 13 as the second value, so with three victory counts each
        // template makes twelve opponents.
        const auto r = GenericOpponent::GetGenericCharacterData(*t.GetBaseCharacter(), {tier, tier * 4 - 3, v});
        SCOPED_TRACE(r->genericKey + " tier " + std::to_string(tier));
        EXPECT_FALSE(r->name.empty());
        // An underscore would mean that the token name was left in place of a real one.
        EXPECT_EQ(r->name.find('_'), std::string::npos);
        names.insert(r->name);
        std::set<std::string> perks(r->perks.begin(), r->perks.end());
        // The set drops duplicates, so unequal sizes mean a perk was given twice.
        EXPECT_EQ(perks.size(), r->perks.size()) << "no perk twice";
        for (const auto& perk : r->perks) EXPECT_NE(Perk::Find(perk), nullptr) << perk;
        for (const auto& item : r->equipment) {
          EXPECT_NE(Equipment::FindEquipmentPerk(item), nullptr) << item;
          // Dark hair and jewellery are drawn by chance, so they are counted over all opponents
          // and checked once at the end.
          if (item.ends_with("_dark")) ++darkHaired;
          if (item.rfind("necklace_", 0) == 0 || item.rfind("bracelet_", 0) == 0) ++jewelled;
        }
        EXPECT_FALSE(r->selectedEquipment.empty());
        EXPECT_GE(r->aging, 0);
        EXPECT_LE(r->aging, 4);
        const std::string clanPerk = Perk::GetClanPerk(r->clan);
        // Relies on the order of the Clan enum, where the clans from Elk to Clanless stand
        // together; others are not held to this rule.
        if (r->clan >= Clan::Elk && r->clan <= Clan::Clanless) {
          EXPECT_EQ(r->perks[0], clanPerk);
        }
        // The place is checked from seven perks up; shorter lists are left alone.
        if (r->perks.size() >= 7) {
          EXPECT_TRUE(Perk::IsTraitPerk(r->perks[2])) << "the personality keeps the third place";
        }
      }
    }
  }
  EXPECT_GT(darkHaired, 0);
  EXPECT_GT(jewelled, 0);
  // More names than templates shows that a template does not give the same person at every tier
  // and victory count.
  EXPECT_GT(names.size(), templates.size());
}

TEST_F(GeneratorTest, TheWorldlyHeroesSword) {
  int swords = 0;
  // The sword is a rare find, hence 200 victory counts. The seeds are fixed, so the outcome does
  // not change from run to run.
  for (int v = 0; v < 200; ++v) {
    const auto r = Make("_hard_worldly_warrior", {4, 16, v});
    if (Has(r->equipment, "sword_skeptic")) ++swords;
  }
  EXPECT_GT(swords, 0);
  EXPECT_NE(Equipment::FindEquipmentPerk("sword_skeptic"), nullptr);
}

TEST_F(GeneratorTest, AnOpponentIsTracedWhenMade) {
  // Capturing starts before the trace is switched on, and the trace is switched off again straight
  // after, because the switch is global and would make later tests print.
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  const auto r = Make("_medium_trader", {2, 5, 0});
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("opponent: " + r->name + " level " + std::to_string(r->level) + " _medium_trader"),
            std::string::npos)
      << out;
}

TEST_F(GeneratorTest, TheCacheUsesTheGenerator) {
  const auto r = GenericCharactersAsset::GetInstance().GetCharacterInstance(45, 9009);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->genericKey, "_medium_pagan_bear_warrior");
  EXPECT_NE(r->id, 9009) << "a generated opponent never keeps its template's id";
  // The same pointer shows that the second request returns the stored opponent and does not
  // generate a new one.
  EXPECT_EQ(GenericCharactersAsset::GetInstance().GetCharacterInstance(45, 9009).get(), r.get());
  EXPECT_EQ(GenericCharactersAsset::GetInstance().GetCharacterInstance(45, 12345), nullptr);
}

}  // namespace
}  // namespace kelvard::test
