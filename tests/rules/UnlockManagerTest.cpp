/*
 * Checks how perks and hunts are opened by Glory, by direct unlock and from saved data, with what
 * the player is told and charged. UnlockManager keeps a list of locked rows made from a fixed
 * table and a list of unlocked ones; unlocking moves rows from the first to the second. Both lists
 * are process-wide, and the fixture resets them around each test. The last tests feed old save
 * strings through a small reader, for unlocks and for equipment.
 */
#include "RulesTestSupport.h"
#include "core/GameSaveState.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"
#include "platform/engine/GameObject.h"
#include "presentation/OverlayMessageManager.h"

#include <map>

namespace kelvard::test {
namespace {

class UnlockManagerTest : public RulesTest {};

TEST_F(UnlockManagerTest, TableRows) {
  const auto table = UnlockManager::MakeTable();
  // The size is an ASSERT because the fixed indexes below, up to 77, would read past the end of a
  // shorter table.
  ASSERT_EQ(table.size(), 78u);
  EXPECT_EQ(table[0].id, "hunter");
  EXPECT_EQ(table[0].minGlory, 5000);
  EXPECT_EQ(table[1].unlockTitle, "New personality unlocked!");
  EXPECT_EQ(table[2].unlockTitle, "New perk unlocked!");
  EXPECT_EQ(table[31].type, UnlockManager::ItemType::Hunt);
  EXPECT_EQ(table[76].id, "Tier1");
  EXPECT_EQ(table[77].minGlory, 105000);
  EXPECT_EQ(UnlockManager::Instance().lockedItems().size(), 78u);
  // A fresh manager holds the whole table as locked and nothing as unlocked.
  EXPECT_TRUE(UnlockManager::Unlocks().empty());
}

TEST_F(UnlockManagerTest, RowTextsNameThePerkAndItsRequirements) {
  // The row takes its texts from the current catalogue when it is constructed, so the catalogue
  // has to be in place first. Tier 2 asks for level 4 and tier 3 for level 8; tier 1 names no
  // level, which leaves only the required perk for "trader".
  UseCatalogue(Line("hunter", 4, 1, "Speed", "Always") + Line("bearsoul", 5, 1, "Damage", "NotTired") +
               Line("bearmind", 5, 2, "Damage", "Wounded", "bearsoul") + Line("trader", 4, 1, "Money", "NonCombat", "hunter") +
               Line("warrior", 4, 3, "Damage", "Always"));
  EXPECT_EQ(UnlockManager::Unlockable(UnlockManager::ItemType::Perk, "bearmind", 1).unlockText,
            "Name of bearmind\nRequires level 4, Name of bearsoul");
  EXPECT_EQ(UnlockManager::Unlockable(UnlockManager::ItemType::Perk, "trader", 1).unlockText,
            "Name of trader\nRequires Name of hunter");
  EXPECT_EQ(UnlockManager::Unlockable(UnlockManager::ItemType::Perk, "warrior", 1).unlockText,
            "Name of warrior\nRequires level 8");
  // A perk missing from the catalogue leaves an empty text and a working lock.
  const UnlockManager::Unlockable missing(UnlockManager::ItemType::Perk, "ghost", 100);
  EXPECT_EQ(missing.unlockText, "");
  EXPECT_EQ(missing.unlockTitle, "New perk unlocked!");
  EXPECT_TRUE(UnlockManager::Unlockable(UnlockManager::ItemType::Hunt, "Tier1", 1).unlockTitle.empty());
}

TEST_F(UnlockManagerTest, PricesByGlory) {
  struct Case {
    const char* id;
    int glory;
    int price;
    bool locked;
  };
  // The prices agree with one unit for each started 4000 Glory still to earn: "hunter" at 0 lacks
  // 5000, which is 1.25 and rounds up to 2, and a single point short still costs 1. Reaching the
  // threshold exactly opens the perk at price 0, without any call to CheckUnlocks. An id with no
  // row counts as open and free.
  const Case cases[] = {
      {"hunter", 0, 2, true},          {"hunter", 4999, 1, true},         {"hunter", 5000, 0, false},
      {"hunter", 9000, 0, false},      {"runesinger_of_might", 0, 500, true}, {"runesinger_of_might", 1999999, 1, true},
      {"honor_code", 0, 15, true},     {"no_such_perk", 0, 0, false},     {"impulsive", 3500, 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnlockManager::GetPerkPrice(c.id, c.glory), c.price) << c.id << " at " << c.glory;
    EXPECT_EQ(UnlockManager::IsLockedPerk(c.id, c.glory), c.locked) << c.id << " at " << c.glory;
  }
  EXPECT_EQ(UnlockManager::GetHuntPrice("Tier1", 6000), 1);
  EXPECT_TRUE(UnlockManager::IsLockedhunt("Tier1", 6000));
  EXPECT_FALSE(UnlockManager::IsLockedhunt("tier1", 6000));  // hunt ids compare exactly
  EXPECT_FALSE(UnlockManager::IsLockedhunt("Bear", 0));
  // A null id is accepted and answered as not locked.
  EXPECT_FALSE(UnlockManager::IsLockedPerk(nullptr, 0));
  EXPECT_EQ(UnlockManager::Instance().GetEpicPointUnlockPrice(UnlockManager::Unlockable(UnlockManager::ItemType::Perk, "x", 10000), 6000), 1);
}

TEST_F(UnlockManagerTest, LockText) {
  // The text shows the Glory earned, the Glory needed and the price, and it is empty as soon as
  // the perk is open by either route, Glory or direct unlock.
  EXPECT_EQ(UnlockManager::GetPerkLockText("hunter", 0), "LOCKED.\n0 / 5000 Glory\nUnlock Now Price: \u20ac2");
  EXPECT_EQ(UnlockManager::GetPerkLockText("hunter", 5000), "");
  EXPECT_EQ(UnlockManager::GetPerkLockText("no_such_perk", 0), "");
  UnlockManager::UnlockPerk("hunter");
  EXPECT_EQ(UnlockManager::GetPerkLockText("hunter", 0), "");
}

TEST_F(UnlockManagerTest, UnlockOncePerId) {
  TestEngine engine;
  UnlockManager::UnlockPerk("power_of_self");
  EXPECT_FALSE(UnlockManager::IsLockedPerk("power_of_self", 0));
  EXPECT_EQ(UnlockManager::GetPerkPrice("power_of_self", 0), 0);
  ASSERT_EQ(UnlockManager::Unlocks().size(), 1u);
  const auto& locked = UnlockManager::Instance().lockedItems();
  // The table has two rows for this id and one unlock moves only one of them. The other stays in
  // the locked list, yet the perk must count as open, so the unlocked list has the final say.
  EXPECT_EQ(std::count_if(locked.begin(), locked.end(), [](const auto& r) { return r.id == "power_of_self"; }), 1);
  UnlockManager::UnlockPerk("power_of_self");
  EXPECT_EQ(UnlockManager::Unlocks().size(), 1u);
  // A repeated unlock reports false and adds no second entry.
  EXPECT_FALSE(UnlockManager::Instance().DirectUnlockPerk("power_of_self"));
  UnlockManager::UnlockHunt("Beaver");
  EXPECT_EQ(UnlockManager::Unlocks().back().type, UnlockManager::ItemType::Hunt);
}

TEST_F(UnlockManagerTest, ThresholdCheckUnlocksInTableOrder) {
  TestEngine engine;
  UnlockManager::CheckUnlocks(12000);
  std::vector<std::string> ids;
  for (const auto& u : UnlockManager::Unlocks()) ids.push_back(u.id);
  // Tier1 comes last because its row stands near the end of the table, not because of its
  // threshold.
  EXPECT_EQ(ids, (std::vector<std::string>{"hunter", "impulsive", "cornering_the_quarry", "Tier1"}));
  // Repeating the check with the same Glory must add nothing, since the rows already moved are no
  // longer locked.
  UnlockManager::CheckUnlocks(12000);
  EXPECT_EQ(UnlockManager::Unlocks().size(), 4u);
  UnlockManager::CheckUnlocks(2000000);
  EXPECT_EQ(UnlockManager::Instance().lockedItems().size(), 1u);  // the second row of power_of_self stays
  EXPECT_EQ(UnlockManager::Unlocks().size(), 77u);
}

TEST_F(UnlockManagerTest, EachUnlockOutsideTheTitleIsAnnouncedWithABannerButHuntsAreNot) {
  TestEngine engine;
  // The banner component is in place and has had one frame before the first unlock, so the
  // messages read below come from this check alone.
  auto& banners = platform::GameObject::Create("GameManager").AddComponent<OverlayMessageManager>();
  engine.RunFrames(1);
  UnlockManager::CheckUnlocks(12000);
  std::vector<std::string> titles;
  for (const auto& m : banners.messages()) {
    titles.push_back(m.title);
    EXPECT_EQ(m.image, "AdventureScreens/tree_of_life_64");
    EXPECT_FALSE(m.message.empty()) << m.title;
  }
  std::vector<std::string> expected;
  for (const auto& u : UnlockManager::Unlocks()) {
    // The expected titles are built from the unlocked list itself, which ties the banners to
    // unlock order; four rows open and the hunt drops out.
    if (u.type != UnlockManager::ItemType::Hunt) expected.push_back(u.unlockTitle);
  }
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(titles, expected) << "three banners in unlock order; the hunt Tier1 has none";
}

TEST_F(UnlockManagerTest, SavedRowsCountAsUnlocked) {
  // Id and type are enough for a saved row to match. SetUnlocks leaves the locked list at its full
  // 78 rows, so code must not take a row's presence there as proof that the perk is locked.
  UnlockManager::Unlockable saved;
  saved.id = "warrior";
  saved.type = UnlockManager::ItemType::Perk;
  UnlockManager::SetUnlocks({saved});
  EXPECT_FALSE(UnlockManager::IsLockedPerk("warrior", 0));
  EXPECT_EQ(UnlockManager::GetPerkPrice("warrior", 0), 0);
  EXPECT_EQ(UnlockManager::Instance().lockedItems().size(), 78u);
}

TEST_F(UnlockManagerTest, OlderTextForm) {
  // Each entry is a type number, a colon and an id, with 0 for perks and 2 for hunts. Entries with
  // a bad type, no id or an id without a row are skipped and the rest still load. Here
  // power_of_self takes both its rows, unlike a direct unlock, so three rows move and 78 becomes
  // 75.
  UnlockManager::Instance().Load("2:Tier1;x:hunter;0;3:warrior;;0:power_of_self;0:ghost");
  std::vector<std::string> ids;
  for (const auto& u : UnlockManager::Unlocks()) ids.push_back(u.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"Tier1", "power_of_self", "power_of_self"}));
  EXPECT_TRUE(UnlockManager::IsLockedPerk("hunter", 0));
  EXPECT_TRUE(UnlockManager::IsLockedPerk("warrior", 0));
  EXPECT_EQ(UnlockManager::Instance().lockedItems().size(), 75u);
}

TEST_F(UnlockManagerTest, TierToLevel) {
  EXPECT_EQ(UnlockManager::TierToLevel(1), 1);
  EXPECT_EQ(UnlockManager::TierToLevel(2), 4);
  EXPECT_EQ(UnlockManager::TierToLevel(3), 8);
  EXPECT_EQ(UnlockManager::TierToLevel(4), 13);
  // Tier 0, which a catalogue line cannot hold, gives the same level as tier 4.
  EXPECT_EQ(UnlockManager::TierToLevel(0), 13);
}

}  // namespace
}  // namespace kelvard::test

namespace kelvard::test {
namespace {

// Stands in for an old save slot that holds only strings. Questions about other kinds of value are
// answered as absent or zero, and an unknown string key reads as empty.
class SlotFile : public LegacySaveReader {
 public:
  std::map<std::string, std::string> strings;
  bool HasInt(const std::string&) const override { return false; }
  int GetInt(const std::string&) const override { return 0; }
  bool HasString(const std::string& key) const override { return strings.contains(key); }
  std::string GetString(const std::string& key) const override {
    auto it = strings.find(key);
    return it == strings.end() ? std::string() : it->second;
  }
  bool GetBool(const std::string&) const override { return false; }
  bool HasVector3(const std::string&) const override { return false; }
  platform::Vector3 GetVector3(const std::string&) const override { return {}; }
};

TEST_F(UnlockManagerTest, SlotFileReplacesTheManager) {
  // Unlocked before the load to show that loading replaces the earlier state: the perk is locked
  // again afterwards.
  UnlockManager::UnlockPerk("warrior");
  SlotFile file;
  file.strings["unlocked_items"] = "0:hunter;2:Beaver";
  UnlockManager::InitFromLegacy(file);
  std::vector<std::string> ids;
  for (const auto& u : UnlockManager::Unlocks()) ids.push_back(u.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"hunter", "Beaver"}));
  EXPECT_TRUE(UnlockManager::IsLockedPerk("warrior", 0));
}

TEST_F(UnlockManagerTest, SlotFileFillsTheUnlockedEquipment) {
  auto record = std::make_shared<GameSaveState>();
  // The record has to be the current save before the migration runs, because the migration writes
  // the equipment list into it as well.
  SaveManager::SetSaveGameTemp(record);
  SlotFile file;
  // The doubled and the trailing separator produce empty pieces, which must not become items.
  file.strings["equipment_persistence"] = "sword_hawk||hat_fur|";
  EquipmentPersistentData::MigrateSaveManager(file);
  EXPECT_EQ(EquipmentPersistentData::GetUnlocks(), (std::vector<std::string>{"sword_hawk", "hat_fur"}));
  EXPECT_EQ(record->persistentEquipment.equipment, (std::vector<std::string>{"sword_hawk", "hat_fur"}));
  EquipmentPersistentData::Unlock("beard_red");  // two lists, not one
  EXPECT_EQ(record->persistentEquipment.equipment.size(), 2u);
  // A slot without the key leaves the unlocked equipment as it was, with all three items.
  SlotFile empty;
  EquipmentPersistentData::MigrateSaveManager(empty);
  EXPECT_EQ(EquipmentPersistentData::GetUnlocks().size(), 3u);
  // The fixture does not reset SaveManager, so the test has to drop its record itself or later
  // tests would still see it.
  SaveManager::SetSaveGameTemp(nullptr);
}

}  // namespace
}  // namespace kelvard::test
