/*
 * Checks the records that outlive a single character: player preferences, lifetime totals, fight
 * counters and the epic point formulas. Totals are fed by AddCharacter, AddVictory and AddDeath
 * and then read back field by field. Both PlayerData and TotalStats are also built from a
 * FakeLegacySave, whose maps stand for the old key-value save, and turned into JSON to fix the
 * order of their keys. The legacy tests show that a missing number reads as 0 and not as the value
 * a new record starts with.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/CombatStats.h"
#include "core/Epic.h"

namespace kelvard::test {
namespace {

class AccountRecordsTest : public CoreTest {};

// A lastChoice of -10 means that no choice is stored, the same answer a new record gives, while 3
// counts as a real choice.
TEST_F(AccountRecordsTest, NewPlayerDataHasItsDefaults) {
  PlayerData p;
  EXPECT_EQ(p.epicPoints, 200);
  EXPECT_EQ(p.playerState, PlayerData::State::GameOver);
  EXPECT_EQ(p.preferredGender, Gender::Male);
  EXPECT_FALSE(p.HasLastChoice());
  p.lastChoice = -10;
  EXPECT_FALSE(p.HasLastChoice());
  p.lastChoice = 3;
  EXPECT_TRUE(p.HasLastChoice());
}

// Religion::None shares the worldly names and Gender::Undefined shares the male ones.
// SetDefaultName follows the same mapping, so None with Female lands in defaultNameWorldlyFemale
// and Pagan with Undefined in defaultNamePaganMale.
TEST_F(AccountRecordsTest, DefaultNamesBySlot) {
  PlayerData p;
  struct Case {
    Religion religion;
    Gender gender;
    const char* name;
  };
  const Case cases[] = {
      {Religion::Christian, Gender::Male, "Matthew"},   {Religion::Pagan, Gender::Male, "Morningthaw"},
      {Religion::Worldly, Gender::Male, "Masa"},        {Religion::None, Gender::Male, "Masa"},
      {Religion::Worldly, Gender::Undefined, "Masa"},   {Religion::Christian, Gender::Female, "Mary"},
      {Religion::Pagan, Gender::Female, "Winterberry"}, {Religion::None, Gender::Female, "Maija"},
  };
  for (const auto& c : cases) EXPECT_EQ(p.GetDefaultName(c.religion, c.gender), c.name);
  p.SetDefaultName("Astrid", Religion::None, Gender::Female);
  EXPECT_EQ(p.defaultNameWorldlyFemale, "Astrid");
  p.SetDefaultName("Leif", Religion::Pagan, Gender::Undefined);
  EXPECT_EQ(p.defaultNamePaganMale, "Leif");
}

// The list compares order as well as presence, so moving a field in the writer fails here even if
// reading still works.
TEST_F(AccountRecordsTest, PlayerDataJsonKeysInOrder) {
  PlayerData p;
  p.playerState = PlayerData::State::Levelup;
  p.preferredGender = Gender::Female;
  const platform::Json j = p;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"epicPoints", "defaultNameChristianMale", "defaultNamePaganMale",
                                            "defaultNameWorldlyMale", "defaultNameChristianFemale",
                                            "defaultNamePaganFemale", "defaultNameWorldlyFemale", "lastScreen",
                                            "lastChoice", "lastAdventureId", "enableCombatInfo", "userName",
                                            "playerState", "customLeaderboardId", "preferredGender"}));
  // The state is stored as the number of its enumerator, so renumbering PlayerData::State would
  // change what existing saves mean.
  EXPECT_EQ(j["playerState"], 7);
  const auto back = j.get<PlayerData>();
  EXPECT_EQ(back.playerState, PlayerData::State::Levelup);
  EXPECT_EQ(back.preferredGender, Gender::Female);
}

TEST_F(AccountRecordsTest, PlayerDataLegacyKeys) {
  FakeLegacySave save;
  save.ints["player_epicpoints"] = 40;
  save.strings["player_defaultnamepagan"] = "Thorvald";
  // A key that is present but empty does not clear the name: the default "Matthew" stays. The old
  // keys carry no gender, and their values go to the male names.
  save.strings["player_defaultnamechristian"] = "";
  save.ints["player_state"] = 2;
  save.ints["player_lastchoice"] = 12;
  save.ints["player_lastscreen"] = -10;
  save.ints["player_lastadventure"] = 45;
  save.ints["preferred_gender"] = 2;
  const auto p = PlayerData::GetLegacy(save);
  EXPECT_EQ(p->epicPoints, 40);
  EXPECT_EQ(p->defaultNamePaganMale, "Thorvald");
  EXPECT_EQ(p->defaultNameChristianMale, "Matthew");
  EXPECT_EQ(p->playerState, PlayerData::State::Adventure);
  EXPECT_EQ(p->lastChoice, 12);
  EXPECT_EQ(p->lastScreen, -10);
  EXPECT_EQ(p->lastAdventureId, 45);
  EXPECT_EQ(p->preferredGender, Gender::Female);

  // With no keys at all epicPoints becomes 0 instead of the 200 of a new record, but the gender
  // still ends up Male.
  FakeLegacySave empty;
  const auto q = PlayerData::GetLegacy(empty);
  EXPECT_EQ(q->epicPoints, 0);
  EXPECT_EQ(q->preferredGender, Gender::Male);
}

// The enum's number is the index into each count array: Eagle adds to slot 3 and Pagan to slot 2.
TEST_F(AccountRecordsTest, AddCharacterCountsByClanAndReligionAndGrowsShortArrays) {
  TotalStats t;
  CharacterData c;
  c.clan = Clan::Eagle;
  c.religion = Religion::Pagan;
  t.AddCharacter(c);
  t.AddCharacter(c);
  EXPECT_EQ(t.gamesStarted, 2);
  EXPECT_EQ(t.charactersClan[3], 2);
  EXPECT_EQ(t.charactersReligion[2], 2);

  // An array shorter than the index is lengthened with zeros before counting. Here {1} grows to
  // nine entries, the old count stays in front and Evil adds 1 at index 8.
  t.charactersClan = {1};
  c.clan = Clan::Evil;
  t.AddCharacter(c);
  EXPECT_EQ(t.charactersClan, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(AccountRecordsTest, AddVictoryKeepsTheBestWin) {
  TotalStats t;
  t.AddVictory(30);
  t.AddVictory(10);
  EXPECT_EQ(t.fights, 2);
  EXPECT_EQ(t.victories, 2);
  EXPECT_EQ(t.bestWin, 30);
}

// Career glory and the glory of the death are ranked apart. Both careers have 100, so the later
// one takes bestCharacter, while the death worth 20 keeps bestCharacterDeath against the one worth
// 5. A death also counts as a fight.
TEST_F(AccountRecordsTest, EqualCareerGloryLetsTheLaterLifeTakeTheBestName) {
  TotalStats t;
  CharacterData first;
  first.name = "Ulf";
  CareerData firstCareer;
  firstCareer.glory = 100;
  firstCareer.money = 12;
  firstCareer.title = LifeTitle("the Bold", 100);
  t.AddDeath(firstCareer, first, 20);

  CharacterData second;
  second.name = "Ragna";
  CareerData secondCareer;
  secondCareer.glory = 100;
  secondCareer.title = LifeTitle("the Wise", 100);
  t.AddDeath(secondCareer, second, 5);

  EXPECT_EQ(t.deaths, 2);
  EXPECT_EQ(t.fights, 2);
  // Ulf's 12 plus the 50 that Ragna's career holds from its default.
  EXPECT_EQ(t.moneyTakenToGrave, 62);
  EXPECT_EQ(t.bestCharacter, "Ragna the Wise");
  EXPECT_EQ(t.bestCareerGlory, 100);
  EXPECT_EQ(t.bestCharacterDeath, "Ulf the Bold");
  EXPECT_EQ(t.bestDeath, 20);
}

// AddDeath writes the computed title back into the career it is given, so the caller's record
// changes and bestCharacter is built from that same title.
TEST_F(AccountRecordsTest, ADeathWithoutTitleGetsAComputedOne) {
  TotalStats t;
  CharacterData c;
  c.name = "Ulf";
  CareerData career;
  t.AddDeath(career, c, 0);
  EXPECT_FALSE(career.title.title.empty());
  EXPECT_EQ(t.bestCharacter, "Ulf " + career.title.title);

  // The literal text "LifeTitle" counts as no title and is replaced too.
  CareerData placeholder;
  placeholder.title = LifeTitle("LifeTitle", 0);
  t.AddDeath(placeholder, c, 0);
  EXPECT_NE(placeholder.title.title, "LifeTitle");
}

TEST_F(AccountRecordsTest, TotalStatsLegacyListsFillOnlyWhatFits) {
  FakeLegacySave save;
  save.ints["totalstats_deaths"] = 3;
  save.ints["totalstats_eternalTournamentCount"] = 2;
  save.strings["totalstats_bestcharacter"] = "Ulf";
  // Entries keep their position: the empty second and the unreadable third become 0, and the tenth
  // is dropped because there are nine clans. The shorter religion list below leaves its last two
  // slots at 0.
  save.strings["totalstats_defeatedclans"] = "1;;x;4;5;6;7;8;9;10";
  save.strings["totalstats_charactersreligion"] = "2;3";
  const auto t = TotalStats::GetLegacy(save);
  EXPECT_EQ(t->deaths, 3);
  EXPECT_EQ(t->eternalTournamentCount, 2);
  EXPECT_EQ(t->maxLevel, 0);  // a missing key reads 0 here too
  EXPECT_EQ(t->bestCharacter, "Ulf");
  EXPECT_EQ(t->defeatedClans, (std::vector<int>{1, 0, 0, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(t->charactersReligion, (std::vector<int>{2, 3, 0, 0}));
  EXPECT_EQ(t->sessionCount, 0);
}

TEST_F(AccountRecordsTest, TotalStatsJsonKeysInOrder) {
  const platform::Json j = TotalStats{};
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "sessionCount", "gamesStarted", "deaths", "fights", "victories", "epicPointsSpent",
                      "moneySpent", "totalGlory", "moneyTakenToGrave", "bestCareerGlory", "maxLevel",
                      "eternalTournamentCount", "bestDeath", "bestWin", "saveCount", "adventureRefreshCount",
                      "bestCharacter", "bestCharacterDeath", "charactersClan", "charactersReligion",
                      "defeatedClans", "defeatedReligions", "purchases"}));
  // A new record starts at level 1, unlike one read from a legacy save without that key.
  EXPECT_EQ(j["maxLevel"], 1);
}

TEST_F(AccountRecordsTest, CombatStatsSumsMaximaAndMinimum) {
  CombatStats a;
  a.attacksFast = 3;
  a.hitsFast = 1;
  // A shortest time of 0 means that none was recorded, so the sum takes b's 40 instead of the
  // smaller 0.
  a.matchTimeMin = 0;
  a.matchTimeMax = 50;
  a.maxGlory = 10;
  a.maxGloryOpponent = "Bandit";
  a.killHitDamage = 4;
  CombatStats b;
  b.attacksPower = 1;
  b.hitsPower = 1;
  b.matchTimeMin = 40;
  b.matchTimeMax = 45;
  b.maxGlory = 10;
  b.maxGloryOpponent = "Berserker";
  const CombatStats sum = a + b;
  EXPECT_EQ(sum.GetTotalAttacks(), 4);
  EXPECT_EQ(sum.GetTotalHits(), 2);
  // Two hits out of four attacks, fast and power counted together.
  EXPECT_FLOAT_EQ(sum.GetAccuracy(), 0.5f);
  EXPECT_EQ(sum.matchTimeMin, 40);
  EXPECT_EQ(sum.matchTimeMax, 50);
  EXPECT_EQ(sum.killHitDamage, 4);
  EXPECT_EQ(sum.maxGloryOpponent, "Berserker");  // equal glory: b's

  // With both minima set, the smaller one wins: 30 against 40.
  CombatStats c;
  c.matchTimeMin = 30;
  EXPECT_EQ((c + b).matchTimeMin, 30);
  // No attacks gives 0 and not the result of a division by zero.
  EXPECT_FLOAT_EQ(CombatStats{}.GetAccuracy(), 0.0f);
}

// If one side is null, Add hands back the other pointer itself and no copy, so a later change to
// the result also changes the input. Two nulls give a fresh default record, never null.
TEST_F(AccountRecordsTest, CombatStatsAddOfMissingRecords) {
  auto one = CombatStats::Get(CombatStats::Level::Combat);
  EXPECT_EQ(CombatStats::Add(one, nullptr).get(), one.get());
  EXPECT_EQ(CombatStats::Add(nullptr, one).get(), one.get());
  auto none = CombatStats::Add(nullptr, nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(*none, CombatStats{});
  one->wounds = 2;
  EXPECT_EQ(CombatStats::Add(one, one)->wounds, 4);
}

// The career points start at 0 and have reached exactly 100 at a billion. The healing cost is not
// proportional to level: 5 at level 1, but 15 at level 2.
TEST_F(AccountRecordsTest, EpicPointsForCareerAndHealingCost) {
  EXPECT_EQ(Epic::GetEpicPointsForCareer(0), 0);
  EXPECT_EQ(Epic::GetEpicPointsForCareer(1000000000), 100);
  CharacterData c;
  c.level = 1;
  EXPECT_EQ(Epic::GetHealingCost(c), 5);
  c.level = 2;
  EXPECT_EQ(Epic::GetHealingCost(c), 15);
}

}  // namespace
}  // namespace kelvard::test
