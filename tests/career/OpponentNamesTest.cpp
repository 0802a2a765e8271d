/*
 * Checks how opponents and new characters get their names and nicknames. The functions under test
 * take a number that fixes the draw, so the loops feed them 0, 1, 2 and so on and get the same
 * names on each run. Where a test is about the table, every drawn name is looked up in the
 * expected one; where it is about shares, the draws are counted and compared with bounds wide
 * enough for the spread of the sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "career/GenericOpponent.h"
#include "core/CharacterData.h"

namespace kelvard {
namespace {

using Names = GenericOpponent::NameTables;

bool In(const std::vector<std::string>& table, const std::string& name) {
  return std::find(table.begin(), table.end(), name) != table.end();
}

// The default level 5 keeps clear of level 13, where the special name could turn up in place of
// one from the tables.
CharacterData Record(Religion religion, Clan clan, Gender gender = Gender::Male, int level = 5) {
  CharacterData r;
  r.religion = religion;
  r.clan = clan;
  r.gender = gender;
  r.level = level;
  r.genericKey = "_medium";
  return r;
}

TEST(OpponentNamesTest, TheSpecialNameOnlyAtLevelThirteen) {
  const Names& t = GenericOpponent::Names();
  // The levels on both sides of 13 are tried as well, so a condition such as "13 and above" would
  // fail at 14.
  for (const int level : {12, 13, 14}) {
    for (const Gender gender : {Gender::Male, Gender::Female}) {
      int special = 0;
      for (int v = 0; v < 400; ++v) {
        CharacterData r = Record(Religion::Pagan, Clan::Elk, gender, level);
        const std::string name = GenericOpponent::GetRandomGenericName(r, v);
        if (name == (gender == Gender::Female ? t.specialNameFemale : t.specialNameMale)) ++special;
      }
      // One in nine of 400 draws is about 44; the bounds 20 and 80 leave room on both sides.
      if (level == 13) {
        EXPECT_GT(special, 20) << "about one in nine";
        EXPECT_LT(special, 80);
      } else {
        EXPECT_EQ(special, 0) << level;
      }
    }
  }
}

TEST(OpponentNamesTest, TheFaithAndClanChooseTheTable) {
  const Names& t = GenericOpponent::Names();
  // The last two rows pair the foreign clan with two different faiths: for a foreigner the clan
  // decides and the faith is ignored. In the other rows the faith picks the table, and gender
  // picks its male or female half.
  const struct {
    Religion religion;
    Clan clan;
    Gender gender;
    const std::vector<std::string>* table;
  } cases[] = {
      {Religion::Pagan, Clan::Bear, Gender::Male, &t.genericNamesPaganMale},
      {Religion::Pagan, Clan::Bear, Gender::Female, &t.genericNamesPaganFemale},
      {Religion::Christian, Clan::Elk, Gender::Male, &t.genericNamesChristianMale},
      {Religion::Christian, Clan::Elk, Gender::Female, &t.genericNamesChristianFemale},
      {Religion::Pagan, Clan::Foreigner, Gender::Male, &t.genericNamesForeignMale},
      {Religion::Christian, Clan::Foreigner, Gender::Female, &t.genericNamesForeignFemale},
  };
  for (const auto& c : cases) {
    for (int v = 0; v < 50; ++v) {
      CharacterData r = Record(c.religion, c.clan, c.gender);
      const std::string name = GenericOpponent::GetRandomGenericName(r, v);
      EXPECT_TRUE(In(*c.table, name)) << name;
    }
  }
}

TEST(OpponentNamesTest, AWorldlyOpponentDrawsFromEveryTableInShares) {
  const Names& t = GenericOpponent::Names();
  std::map<std::string, int> counts;
  const int draws = 4000;
  for (int v = 0; v < draws; ++v) {
    CharacterData r = Record(Religion::Worldly, Clan::Eagle);
    const std::string name = GenericOpponent::GetRandomGenericName(r, v);
    // Each lookup counts as 0 or 1, so the sum is the number of tables holding the name. It must
    // be 1: a name found in two tables would be counted twice below and spoil the shares.
    const int tables = In(t.genericNamesChristianMale, name) + In(t.genericNamesPaganMale, name) +
                       In(t.genericNamesForeignMale, name) + In(t.genericNamesWorldlyMale, name);
    ASSERT_EQ(tables, 1) << name << " must come from exactly one table";
    if (In(t.genericNamesChristianMale, name)) ++counts["christian"];
    if (In(t.genericNamesPaganMale, name)) ++counts["pagan"];
    if (In(t.genericNamesForeignMale, name)) ++counts["foreign"];
    if (In(t.genericNamesWorldlyMale, name)) ++counts["worldly"];
  }
  // Shares 2 : 3 : 1 : 4 of ten.
  const std::map<std::string, double> expected{{"christian", 0.2}, {"pagan", 0.3}, {"foreign", 0.1}, {"worldly", 0.4}};
  for (const auto& [table, share] : expected) {
    // The tolerance of 0.03 is 120 of the 4000 draws; the christian share, for one, may lie
    // between 680 and 920 names.
    EXPECT_NEAR(counts[table] / static_cast<double>(draws), share, 0.03) << table;
  }
}

TEST(OpponentNamesTest, TellingPerksGiveTheirNicknames) {
  // In the first row smith stands first among the perks, yet greedy gives the name: the order of
  // the rule table decides, not that of the character's perks. The fisherman rows show a nickname
  // that changes with gender.
  const struct {
    std::vector<std::string> perks;
    Gender gender;
    const char* nickname;
  } cases[] = {
      {{"smith", "greedy"}, Gender::Male, "the Greedy"},  // the earlier row wins
      {{"fisherman"}, Gender::Female, "the Fisherwoman"},
      {{"fisherman"}, Gender::Male, "the Fisherman"},
      {{"bearmind"}, Gender::Male, "the Bear-Mind"},
      {{"bearsoul"}, Gender::Male, "Bear-Soul"},
      {{"eaglemind"}, Gender::Male, "the Eagle-Mind"},
      {{"elkmind"}, Gender::Male, "the Elk-Mind"},
      {{"fartravelled"}, Gender::Female, "the Far-Traveller"},
      {{"chose_one"}, Gender::Male, "the Chosen One"},
      {{"legendary_smith"}, Gender::Male, "the Weapon-Master"},
      {{"mountainheart"}, Gender::Male, "Mountain-Heart"},
      {{"stormheart"}, Gender::Male, "Storm-Heart"},
      {{"illtempered"}, Gender::Male, "the Ill-Tempered"},
      {{"mighty_bear_ancestor"}, Gender::Male, "the Champion"},
      {{"unpredictable", "sympathetic_wisdom"}, Gender::Male, "the Wise"},
  };
  for (const auto& c : cases) {
    // A foreigner gets no drawn nickname, as DrawnNicknames checks, so whatever comes back here
    // must stem from the perks.
    CharacterData r = Record(Religion::Pagan, Clan::Foreigner, c.gender);
    r.perks = c.perks;
    EXPECT_EQ(GenericOpponent::GetNickName(r, 0), c.nickname) << c.perks.front();
  }
}

TEST(OpponentNamesTest, DrawnNicknames) {
  const Names& t = GenericOpponent::Names();
  // The tallies do not add up to 600. By the shares noted below, place, clan and none cover 26 + 5
  // + 38 = 69 of 99 draws; the remaining 30 are other nicknames and are not counted.
  int foreignNamed = 0, place = 0, clan = 0, none = 0;
  for (int v = 0; v < 600; ++v) {
    CharacterData foreigner = Record(Religion::Christian, Clan::Foreigner);
    if (!GenericOpponent::GetNickName(foreigner, v).empty()) ++foreignNamed;

    CharacterData elk = Record(Religion::Pagan, Clan::Elk);
    const std::string nick = GenericOpponent::GetNickName(elk, v);
    if (nick.empty()) ++none;
    if (nick == "of Elk Clan") ++clan;
    // The prefix is cut off before the lookup because the table holds the bare place names.
    if (nick.rfind("of ", 0) == 0 && In(t.nicksPlace, nick.substr(3))) ++place;

    CharacterData woman = Record(Religion::Pagan, Clan::Clanless, Gender::Female);
    const std::string hers = GenericOpponent::GetNickName(woman, v);
    EXPECT_FALSE(In(t.nicksRandomMale, hers)) << hers;
    CharacterData man = Record(Religion::Pagan, Clan::Clanless, Gender::Male);
    const std::string his = GenericOpponent::GetNickName(man, v);
    EXPECT_FALSE(In(t.nicksRandomFemale, his)) << his;
    // The man has no clan, so a clan nickname would have to come from somebody else's record.
    EXPECT_NE(his, "of Elk Clan");
  }
  EXPECT_EQ(foreignNamed, 0) << "a foreigner has no drawn nickname";
  // Over 600 draws the shares give about 158 places, 30 clan names and 230 empty results; the
  // lower bounds sit well beneath these.
  EXPECT_GT(place, 100);  // 26 of 99
  EXPECT_GT(clan, 10);    // 5 of 99
  EXPECT_GT(none, 180);   // 38 of 99
}

TEST(OpponentNamesTest, ANameForANewCharacter) {
  const Names& t = GenericOpponent::Names();
  for (int seed = 0; seed < 200; ++seed) {
    // Two calls with the same seed must agree, which the other loops rely on to be repeatable.
    EXPECT_EQ(GenericOpponent::GetRandomName(Religion::Pagan, Gender::Female, seed),
              GenericOpponent::GetRandomName(Religion::Pagan, Gender::Female, seed));
    EXPECT_TRUE(In(t.genericNamesChristianMale, GenericOpponent::GetRandomName(Religion::Christian, Gender::Male, seed)));
    EXPECT_TRUE(In(t.genericNamesPaganFemale, GenericOpponent::GetRandomName(Religion::Pagan, Gender::Female, seed)));
    // With no religion and an undefined gender the name comes from the worldly male table alone,
    // unlike a worldly opponent, who draws from four tables.
    const std::string worldly = GenericOpponent::GetRandomName(Religion::None, Gender::Undefined, seed);
    EXPECT_TRUE(In(t.genericNamesWorldlyMale, worldly)) << "never the foreign tables";
  }
  // The overload without faith and seed falls back on the worldly table of the given gender.
  EXPECT_TRUE(In(t.genericNamesWorldlyFemale, GenericOpponent::GetRandomName(Gender::Female)));
}

}  // namespace
}  // namespace kelvard
