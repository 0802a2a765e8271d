/*
 * Checks the cache of generic opponents, which holds one character record for a template name
 * within an adventure. GetOpponent either hands back the cached record or puts a new one at the
 * front, while LoadSyncV2 and GetLegacy fill the cache from a save. The cache is static, and one
 * test needs it not to exist yet when it starts. The tests that call GetOpponent start the engine
 * first, the others do without.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"

namespace kelvard::test {
namespace {

// Id and level are the same for each template, so only the name and the adventure can tell two
// opponents apart.
CharacterData Template(const std::string& name) {
  CharacterData c;
  c.id = 900;
  c.name = name;
  c.level = 3;
  return c;
}

class GenericOpponentTest : public CoreTest {};

TEST_F(GenericOpponentTest, OneRecordPerTemplateAndAdventure) {
  Engine();
  const CharacterData bandit = Template("_bandit_young");
  const auto first = GenericOpponent::GetOpponent(45, bandit);
  const auto again = GenericOpponent::GetOpponent(45, bandit);
  const auto elsewhere = GenericOpponent::GetOpponent(46, bandit);
  // Addresses are compared, since an equal copy would not prove that the cache was hit.
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), elsewhere.get());
  EXPECT_EQ(first->name, elsewhere->name);
  ASSERT_EQ(GenericOpponent::Opponents().size(), 2u);
  EXPECT_EQ(GenericOpponent::Opponents().front().adventureId, 46) << "newest first";
  EXPECT_EQ(GenericOpponent::Opponents().front().baseName, "_bandit_young");
  first->level = 9;
  EXPECT_EQ(bandit.level, 3) << "the template is never changed";
}

TEST_F(GenericOpponentTest, AHitChoosesItsWornItemsAgain) {
  Engine();
  const CharacterData bandit = Template("_bandit");
  const auto opponent = GenericOpponent::GetOpponent(45, bandit);
  const auto chosen = opponent->selectedEquipment;
  ASSERT_FALSE(chosen.empty());
  // A marker that was not in the first choice. The next call is made only for its effect on the
  // shared record, and the same items must come out again.
  opponent->selectedEquipment = {"stale"};
  GenericOpponent::GetOpponent(45, bandit);
  EXPECT_EQ(opponent->selectedEquipment, chosen);
}

TEST_F(GenericOpponentTest, RemoveTakesOnlyTheVeryRecord) {
  Engine();
  const auto opponent = GenericOpponent::GetOpponent(45, Template("_bandit"));
  // Equal in content but at another address, so removal has to go by identity.
  const auto copy = std::make_shared<CharacterData>(*opponent);
  GenericOpponent::RemoveOpponent(copy);
  EXPECT_EQ(GenericOpponent::Opponents().size(), 1u);
  GenericOpponent::RemoveOpponent(opponent);
  EXPECT_TRUE(GenericOpponent::Opponents().empty());
  const auto fresh = GenericOpponent::GetOpponent(45, Template("_bandit"));
  EXPECT_NE(fresh.get(), opponent.get()) << "after a victory the next fight makes a new opponent";
}

TEST_F(GenericOpponentTest, TheSavedFormIsNoneUntilTheCacheExists) {
  EXPECT_FALSE(GenericOpponent::GetData().has_value());
  // Neither call may fail without a cache. After them the saved form is an empty list, which
  // differs from no value at all.
  GenericOpponent::RemoveOpponent(std::make_shared<CharacterData>());
  GenericOpponent::ClearOpponents();
  const auto data = GenericOpponent::GetData();
  ASSERT_TRUE(data.has_value());
  EXPECT_TRUE(data->opponents.empty());
}

TEST_F(GenericOpponentTest, LoadSyncV2TakesTheFirstSixEntries) {
  auto save = SaveManager::LocalSave();
  std::vector<std::shared_ptr<CharacterData>> records;
  for (int i = 0; i < 8; ++i) {
    records.push_back(std::make_shared<CharacterData>(Template("_t" + std::to_string(i))));
    save->opponents.opponents.emplace_back(i, "_t" + std::to_string(i), records.back());
  }
  // Cached before the load and gone after it, because loading replaces the list.
  GenericOpponent::AddOpponentToList(OpponentContainer(1, "_old", std::make_shared<CharacterData>()));
  GenericOpponent::LoadSyncV2();
  const auto& cache = GenericOpponent::Opponents();
  ASSERT_EQ(cache.size(), 6u);
  EXPECT_EQ(cache[0].baseName, "_t0");
  EXPECT_EQ(cache[5].baseName, "_t5");
  EXPECT_EQ(cache[2].data.get(), records[2].get());
  // The first load must leave the save's own list whole, or this one would find fewer than six.
  GenericOpponent::LoadSyncV2();
  EXPECT_EQ(GenericOpponent::Opponents().size(), 6u) << "loading twice loses nothing";
}

TEST_F(GenericOpponentTest, LegacySlotsFillTheCache) {
  FakeLegacySave save;
  save.strings["characterdata-genericopponent_0"] = "901|0|0|Bandit";
  save.ints["genericopponent-adventureid_0"] = 45;
  save.strings["genericopponent-basename_0"] = "_bandit";
  // Slots 1 and 2 are missing, which does not end the scan. This slot has no adventure entry, so
  // its number falls back to 0.
  save.strings["characterdata-genericopponent_3"] = "903|0|0|Wolf";
  save.strings["characterdata-genericopponent_7"] = "907|0|0|Beyond";
  GenericOpponent::GetLegacy(save);
  const auto& cache = GenericOpponent::Opponents();
  ASSERT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache[0].adventureId, 45);
  EXPECT_EQ(cache[0].baseName, "_bandit");
  EXPECT_EQ(cache[0].data->name, "Bandit");
  EXPECT_EQ(cache[1].adventureId, 0);
  EXPECT_EQ(cache[1].baseName, "");
  EXPECT_EQ(cache[1].data->id, 903);
}

TEST_F(GenericOpponentTest, ClearEmptiesTheCache) {
  Engine();
  GenericOpponent::GetOpponent(45, Template("_a"));
  GenericOpponent::GetOpponent(45, Template("_b"));
  GenericOpponent::ClearOpponents();
  EXPECT_TRUE(GenericOpponent::Opponents().empty());
}

}  // namespace
}  // namespace kelvard::test
