/*
 * Checks which perks a character may choose and in what order they are offered. IsAllowed judges a
 * single perk by condition, category, level and requirements, and the list functions collect the
 * perks for a player, a home or an opponent. With a Player present, perks that still have an
 * unlock price are listed after the free ones; without one, nothing is priced. Most tests use a
 * tiny catalogue with one line per rule, while a few run on the shipped data.
 */
#include "RulesTestSupport.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/TotalStats.h"
#include "platform/engine/GameObject.h"
#include "rules/HomeUpgrade.h"

namespace kelvard::test {
namespace {

// Reduces a list to its ids in unchanged order, so that one comparison checks both the contents
// and the sorting.
std::vector<std::string> Ids(const std::vector<const Perk*>& perks) {
  std::vector<std::string> ids;
  for (const Perk* p : perks) ids.push_back(p->id);
  return ids;
}

class PerkChoiceTest : public RulesTest {};

// Every catalogue line stands for one reason to accept or refuse a perk. The four flags open the
// epic, adventure, opponent and home categories, and are off unless a check turns them on.
TEST_F(PerkChoiceTest, IsAllowedTestsInOrder) {
  UseCatalogue(Line("careful", 5, 1, "Damage", "AttackCarefulPower") + Line("vscareful", 5, 1, "Damage", "VsAttackCarefulPower") +
               Line("epic", 6, 1, "Damage", "Always") + Line("adventure", 7, 1, "Damage", "Always") +
               Line("opponent", 8, 1, "Damage", "Always") + Line("home_main_1", 10, 1, "Stamina", "Always") +
               Line("elk_clan", 1, 1, "Stamina", "Always") + Line("tier2", 5, 2, "Damage", "Always") +
               Line("needs", 5, 1, "Damage", "Always", "base") + Line("base", 5, 1, "Speed", "Always") +
               Line("needs_ghost", 5, 1, "Damage", "Always", "ghost") +
               Line("needs_house", 5, 1, "Damage", "Always", "home_main_1"));
  const CharacterData level3 = Character(3);
  auto allowed = [&](const char* id, const CharacterData& c, bool epic = false, bool adventure = false,
                     bool opponent = false, bool home = false) {
    return Perk::IsAllowed(*Perk::Find(id), c, epic, adventure, opponent, home);
  };
  // All four flags are on here, so the refusal can come only from the careful power attack
  // condition, whether it concerns the fighter or the opponent.
  EXPECT_FALSE(allowed("careful", level3, true, true, true, true));
  EXPECT_FALSE(allowed("vscareful", level3, true, true, true, true));
  EXPECT_FALSE(allowed("epic", level3));
  EXPECT_TRUE(allowed("epic", level3, true));
  EXPECT_FALSE(allowed("adventure", level3));
  EXPECT_TRUE(allowed("adventure", level3, false, true));
  EXPECT_TRUE(allowed("opponent", level3, false, false, true));
  EXPECT_TRUE(allowed("home_main_1", level3, false, false, false, true));
  EXPECT_FALSE(allowed("elk_clan", level3, true, true, true, true));
  // Shows the level limit from both sides: tier 2 is closed at level 3 and open at level 4.
  EXPECT_FALSE(allowed("tier2", level3));
  EXPECT_TRUE(allowed("tier2", Character(4)));
  EXPECT_FALSE(allowed("needs", level3));
  EXPECT_TRUE(allowed("needs", Character(3, {"base"})));
  EXPECT_FALSE(allowed("base", Character(3, {"base"})));  // already held
  EXPECT_FALSE(allowed("needs_ghost", Character(3, {"ghost"})));  // an unknown requirement is never held

  // The building's id among the perks does not help while homeUpgrades is empty. Once the upgrade
  // is added and the perks are cleared, the same check passes, which proves which list is
  // consulted.
  CharacterData house = Character(3, {"home_main_1"});
  EXPECT_FALSE(allowed("needs_house", house));  // a building requirement looks at the buildings only
  house.homeUpgrades.push_back(*Perk::Get("home_main_1"));
  house.perks.clear();
  EXPECT_TRUE(allowed("needs_house", house));
}

// Level 18 and all four flags rule out level and category switches as the reason for the refusal.
TEST_F(PerkChoiceTest, ShippedClanPerkIsNeverAllowed) {
  const CharacterData c = Character(18);
  EXPECT_FALSE(Perk::IsAllowed(*Perk::Find("elk_clan"), c, true, true, true, true));
}

// Higher tiers come first. Within tier 2 the perk with a fulfilled requirement leads, then
// category 4 comes before category 5, and of the two plain perks the later line is listed first.
// The perk "held" is missing because the character already has it. Passing false leaves the
// catalogue order untouched.
TEST_F(PerkChoiceTest, FreePerksAreOrderedByTierRequirementsAndCategory) {
  UseCatalogue(Line("t1", 5, 1, "Damage", "Always") + Line("t3", 5, 3, "Damage", "Always") +
               Line("t2_plain", 5, 2, "Damage", "Always") + Line("t2_needs", 5, 2, "Damage", "Always", "held") +
               Line("t2_occupation", 4, 2, "Damage", "Always") + Line("t2_plain_again", 5, 2, "Speed", "Always") +
               Line("held", 5, 1, "Speed", "Always"));
  const CharacterData c = Character(10, {"held"});
  EXPECT_EQ(Ids(Perk::GetPerkList(c)),
            (std::vector<std::string>{"t3", "t2_needs", "t2_occupation", "t2_plain_again", "t2_plain", "t1"}));
  EXPECT_EQ(Ids(Perk::GetPerkList(c, false)),
            (std::vector<std::string>{"t1", "t3", "t2_plain", "t2_needs", "t2_occupation", "t2_plain_again"}));
}

// The trader perk carries an unlock price in the tests further down, but with no Player there is
// nobody to pay it, so it is listed like any other.
TEST_F(PerkChoiceTest, WithoutAPlayerEveryAllowedPerkIsFree) {
  UseCatalogue(Line("trader", 4, 1, "Money", "NonCombat") + Line("plain", 5, 1, "Damage", "Always"));
  EXPECT_EQ(Ids(Perk::GetPerkList(Character(1))), (std::vector<std::string>{"trader", "plain"}));
}

// Adds the engine, a Game and a Player, which is what makes unlock prices apply. Total glory is
// fixed at 0 because the prices expected by the tests hold for that value.
class PricedChoiceTest : public PerkChoiceTest {
 protected:
  void SetUp() override {
    PerkChoiceTest::SetUp();
    engine_ = std::make_unique<TestEngine>();
    auto& manager = platform::GameObject::Create("GameManager");
    manager.AddComponent<Game>();
    Player& player = manager.AddComponent<Player>();
    player.totalStats = std::make_shared<TotalStats>();
    player.totalStats->totalGlory = 0;
  }
  void TearDown() override {
    // The engine goes before the base fixture is torn down, the reverse of the order in SetUp.
    engine_.reset();
    PerkChoiceTest::TearDown();
  }
  std::unique_ptr<TestEngine> engine_;
};

TEST_F(PricedChoiceTest, LockedPerksFollowTheFreeOnesByRisingPrice) {
  // Unlock prices at 0 glory: trader 4, hunter 2, cornering_the_quarry 3.
  UseCatalogue(Line("trader", 4, 1, "Money", "NonCombat") + Line("free_a", 5, 1, "Damage", "Always") +
               Line("hunter", 4, 1, "Speed", "Always") + Line("cornering_the_quarry", 4, 1, "Damage", "Tired") +
               Line("free_b", 5, 2, "Damage", "Always"));
  ASSERT_NE(Player::Instance(), nullptr);
  // The free perks come first by falling tier, then the locked ones by prices 2, 3 and 4. With
  // false the locked ones are left out altogether and the free ones keep their catalogue order.
  EXPECT_EQ(Ids(Perk::GetPerkList(Character(5))),
            (std::vector<std::string>{"free_b", "free_a", "hunter", "cornering_the_quarry", "trader"}));
  EXPECT_EQ(Ids(Perk::GetPerkList(Character(5), false)), (std::vector<std::string>{"free_a", "free_b"}));
}

// With no free perk to put them after, the priced ones must still be listed, again in the order 2,
// 3, 4.
TEST_F(PricedChoiceTest, PricedPerksAloneStillAllAppear) {
  UseCatalogue(Line("trader", 4, 1, "Money", "NonCombat") + Line("hunter", 4, 1, "Speed", "Always") +
               Line("cornering_the_quarry", 4, 1, "Damage", "Tired"));
  EXPECT_EQ(Ids(Perk::GetPerkList(Character(1))),
            (std::vector<std::string>{"hunter", "cornering_the_quarry", "trader"}));
}

TEST_F(PricedChoiceTest, UnlockedPerksCountAsFree) {
  UseCatalogue(Line("trader", 4, 1, "Money", "NonCombat") + Line("hunter", 4, 1, "Speed", "Always"));
  // Trader costs more than hunter, so by price it would come second. Unlocking moves it to the
  // free group and thus to the front.
  UnlockManager::UnlockPerk("trader");
  EXPECT_EQ(Ids(Perk::GetPerkList(Character(1))), (std::vector<std::string>{"trader", "hunter"}));
}

TEST_F(PerkChoiceTest, BuildingListOffersWhatCanBeBuiltNext) {
  UseShippedCatalogue();
  CharacterData c = Character(4, {"christian"});
  const auto all = Ids(Perk::GetAvailableBuildingPerkList(c));
  EXPECT_NE(std::find(all.begin(), all.end(), "home_main_0"), all.end());  // nothing built yet

  // The default buildings are added as upgrades, which takes home_main_0 off the list and brings
  // its successor home_main_1 within reach. The character's christian perk opens the christian
  // place of worship and not the pagan one.
  for (const Perk& b : HomeUpgrade::GetDefaultBuildings()) c.AddHomeUpgrade(b);
  const auto next = Ids(Perk::GetAvailableBuildingPerkList(c));
  EXPECT_EQ(std::find(next.begin(), next.end(), "home_main_0"), next.end());
  EXPECT_NE(std::find(next.begin(), next.end(), "home_main_1"), next.end());
  EXPECT_EQ(std::find(next.begin(), next.end(), "home_main_2"), next.end());  // needs the longhouse first
  EXPECT_NE(std::find(next.begin(), next.end(), "home_worship_christian_1"), next.end());
  EXPECT_EQ(std::find(next.begin(), next.end(), "home_worship_pagan_1"), next.end());

  c.AddHomeUpgrade(*Perk::Get("home_main_1"));
  const auto later = Ids(Perk::GetAvailableBuildingPerkList(c));
  EXPECT_NE(std::find(later.begin(), later.end(), "home_main_2"), later.end());
  EXPECT_EQ(std::find(later.begin(), later.end(), "home_main_1"), later.end());

  // Without a character there is nothing to filter by, so the list is as long as the full set of
  // building ids.
  const auto every = Ids(Perk::GetAvailableBuildingPerkList());
  EXPECT_EQ(every.size(), HomeUpgrade::buildingIds().size());
}

// For tier 1 only a and d remain: b does not work in combat, c has a glory effect, e is of tier 2,
// f is already held by the opponent and g is an adventure perk. Category 8, reserved for
// opponents, is included.
TEST_F(PerkChoiceTest, OpponentPerksOfOneTier) {
  UseCatalogue(Line("a", 5, 1, "Damage", "Always") + Line("b", 5, 1, "Damage", "NonCombat") +
               Line("c", 5, 1, "CombatGlory", "Always") + Line("d", 8, 1, "Speed", "Tired") +
               Line("e", 5, 2, "Speed", "Tired") + Line("f", 5, 1, "Speed", "Guard") + Line("g", 7, 1, "Speed", "Guard"));
  EXPECT_EQ(Perk::GetOpponentPerkIdList(Character(1, {"f"}), 1), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(Perk::GetOpponentPerkIdList(Character(5), 2), (std::vector<std::string>{"e"}));
}

TEST_F(PerkChoiceTest, ShippedCatalogueFeedsEveryOpponentTier) {
  for (int tier = 1; tier <= 4; ++tier) {
    // Picks a level for each tier, 1, 5, 9 and 14, so that the opponent is advanced enough for the
    // perks asked for.
    CharacterData opponent = Character(tier == 1 ? 1 : tier == 2 ? 5 : tier == 3 ? 9 : 14);
    EXPECT_GE(Perk::GetOpponentPerkIdList(opponent, tier).size(), 3u) << "tier " << tier;
  }
  EXPECT_GE(Perk::GetPerkList(Character(1)).size(), 10u);
}

}  // namespace
}  // namespace kelvard::test
