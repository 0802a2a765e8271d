/*
 * Checks how PlayerController changes money, glory, experience, epic points and the career's
 * lists, and which of those changes reach the stored save. The fixture installs a small perk
 * catalogue, creates the managers and loads the player, so every test starts with a registered
 * controller. Tests then set fields directly on the shared career and character data, call one
 * controller method and read back the same objects, the total statistics or the stored JSON.
 * Amounts that are zero or negative get particular attention, because the methods treat them
 * differently from real payments and gains.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "online/SocialManager.h"
#include "rules/Aging.h"
#include "rules/Equipment.h"

namespace kelvard::test {
namespace {

Perk MakePerk(const std::string& id, Perk::EffectType effect, int tier = 1) {
  return Perk(id, Perk::Category::Occupation, id, tier, effect, Perk::Condition::NonCombat, "", "", "", 0);
}

class PlayerControllerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    PerkCatalogue catalogue;
    catalogue.Add(MakePerk("merchant", Perk::EffectType::Money));           // strength 0.5
    // Needs tier 10 to reach the same 0.5 that the Money perks have at tier 1, so money and glory
    // tests can share the factor 1.5.
    catalogue.Add(MakePerk("renowned", Perk::EffectType::AllGlory, 10));    // strength 0.5
    catalogue.Add(MakePerk("home_hall_1", Perk::EffectType::Money));        // a building
    Perk::SetPerks(std::move(catalogue));
    m = MakeManagers();
    Player::Load();
    c = m.controller;
  }

  // Returns the first item whose perk has the effect, or an empty string when no item has it;
  // callers must check for that before equipping the result.
  std::string ItemWithEffect(Perk::EffectType effect) const {
    for (const auto& [itemId, perk] : Equipment::equipmentPerks()) {
      if (perk.effectType == effect) return itemId;
    }
    return {};
  }

  Managers m;
  PlayerController* c = nullptr;
};

TEST_F(PlayerControllerTest, TheControllerRegistersWithThePlayer) {
  EXPECT_EQ(PlayerController::Instance(), c);
  EXPECT_EQ(m.player->controller.get(), c);
  // Compares addresses, not contents: the static accessor and the controller share one career
  // object, so a change through either is seen by both.
  EXPECT_EQ(Player::GetCareerData().get(), c->careerData.get());
}

TEST_F(PlayerControllerTest, AddMoneyRoundsTheFactoredAmountHalfToEven) {
  c->careerData->money = 0;
  c->characterData->perks = {"merchant"};
  // 3 x 1.5 = 4.5 goes to the even 4, and 5 x 1.5 = 7.5 goes to the even 8, giving 12. Rounding
  // halves upwards would give 5 and then 13.
  c->AddMoney(3, true);  // 4.5
  EXPECT_EQ(c->careerData->money, 4);
  c->AddMoney(5, true);  // 7.5
  EXPECT_EQ(c->careerData->money, 12);
  c->AddMoney(5);  // no factors
  EXPECT_EQ(c->careerData->money, 17);
  // Negative and zero amounts are ignored, so this method cannot be used to take money away.
  c->AddMoney(-5, true);
  c->AddMoney(0);
  EXPECT_EQ(c->careerData->money, 17);
}

TEST_F(PlayerControllerTest, MoneyFactorsCountPerksAndBuildingsButNotItems) {
  c->careerData->money = 0;
  c->characterData->AddHomeUpgrade(*Perk::Get("home_hall_1"));
  const std::string item = ItemWithEffect(Perk::EffectType::Money);
  if (!item.empty()) {
    // Equipped to prove that it adds nothing: if the item's Money effect counted, the result would
    // rise above 15.
    c->characterData->selectedEquipment = {item};
    c->characterData->SetEquipmentPerks();
  }
  c->AddMoney(10, true);  // 10 x 1.5
  EXPECT_EQ(c->careerData->money, 15);
}

TEST_F(PlayerControllerTest, AddGloryReachesCareerTotalAndExperience) {
  c->AddGlory(100);
  EXPECT_EQ(c->careerData->glory, 100);
  EXPECT_EQ(c->careerData->experience, 100);
  EXPECT_EQ(m.player->totalStats->totalGlory, 100);
  c->AddGlory(0);
  c->AddGlory(-20, true);
  EXPECT_EQ(c->careerData->glory, 100);
  EXPECT_EQ(m.player->totalStats->totalGlory, 100);
}

TEST_F(PlayerControllerTest, AddGloryWithModifiersRoundsHalfToEven) {
  c->characterData->perks = {"renowned"};
  // The amount is modified and rounded once, and that same result goes to career, total and
  // experience: 4 + 8 = 12 in each.
  c->AddGlory(3, true);  // 4.5
  EXPECT_EQ(c->careerData->glory, 4);
  c->AddGlory(5, true);  // 7.5
  EXPECT_EQ(c->careerData->glory, 12);
  EXPECT_EQ(m.player->totalStats->totalGlory, 12);
  EXPECT_EQ(c->careerData->experience, 12);
}

TEST_F(PlayerControllerTest, AddExperienceIgnoresNonPositive) {
  c->AddExperience(5);
  c->AddExperience(-5);
  EXPECT_EQ(c->careerData->experience, 5);
}

TEST_F(PlayerControllerTest, PaySilverRefusesWhatCannotBePaid) {
  c->careerData->money = 50;
  EXPECT_FALSE(c->PaySilver(60));
  EXPECT_EQ(c->careerData->money, 50);
  // A negative price counts as paid but moves nothing, and the statistic of 30 below shows that
  // neither it nor the refused 60 was recorded as spending.
  EXPECT_TRUE(c->PaySilver(-5));
  EXPECT_EQ(c->careerData->money, 50);
  EXPECT_TRUE(c->PaySilver(30));
  EXPECT_EQ(c->careerData->money, 20);
  EXPECT_EQ(m.player->totalStats->moneySpent, 30);
  // Spending the exact remaining balance is allowed, here through the static call that forwards to
  // the controller.
  EXPECT_TRUE(Player::PaySilver(20));
  EXPECT_EQ(c->careerData->money, 0);
}

TEST_F(PlayerControllerTest, PayEpicOfTheWholeBalanceSaves) {
  const int balance = m.player->playerData->epicPoints;
  // One point too many is refused outright, with no partial payment.
  EXPECT_FALSE(c->PayEpic(balance + 1));
  EXPECT_TRUE(c->PayEpic(-3));
  EXPECT_EQ(m.player->playerData->epicPoints, balance);
  EXPECT_TRUE(c->PayEpic(balance));
  EXPECT_EQ(m.player->playerData->epicPoints, 0);
  EXPECT_EQ(m.player->totalStats->epicPointsSpent, balance);
  EXPECT_EQ(platform::json::Parse(StoredText())["playerData"]["epicPoints"], 0);
}

TEST_F(PlayerControllerTest, AddEpicAddsAndSavesButNeverTakes) {
  c->AddEpic(-10);
  EXPECT_EQ(m.player->playerData->epicPoints, 200);
  c->AddEpic(25);
  EXPECT_EQ(m.player->playerData->epicPoints, 225);
  EXPECT_EQ(platform::json::Parse(StoredText())["playerData"]["epicPoints"], 225);
}

TEST_F(PlayerControllerTest, AddEquipmentOnceAndSaves) {
  c->AddEquipment("axe_crude");
  c->AddEquipment("axe_crude");
  EXPECT_EQ(std::count(c->characterData->equipment.begin(), c->characterData->equipment.end(), "axe_crude"), 1);
  const auto j = platform::json::Parse(StoredText());
  EXPECT_EQ(j["characterData"]["equipment"].back(), "axe_crude");
}

TEST_F(PlayerControllerTest, AddMemoryReportsTheFirstHuntAndListsRepeats) {
  auto& social = platform::GameObject::Create("Social").AddComponent<SocialManager>();
  // Player::Load ran in SetUp before this component existed, so its lists are loaded by hand.
  social.LoadCompletedV2();
  c->AddMemory("HUNTED_ANY");
  c->AddMemory("HUNTED_ANY");
  // Text made of spaces is treated like empty text and not stored, while a real memory is listed
  // again each time.
  c->AddMemory("   ");
  c->AddMemory("");
  EXPECT_EQ(c->careerData->memories, (std::vector<std::string>{"HUNTED_ANY", "HUNTED_ANY"}));
  EXPECT_TRUE(social.IsAchievementCompleted(SocialManager::Achievement::Hunter));
  EXPECT_EQ(SaveManager::LocalSave()->completedAchievements, "28");
  c->AddMemory("HUNTED_BEAR");
  EXPECT_TRUE(social.IsAchievementCompleted(SocialManager::Achievement::HuntedBear));
}

TEST_F(PlayerControllerTest, TagsChoicesAndAdventures) {
  c->AddTag(Adventure::Tag::Nothing);
  c->AddTag(Adventure::Tag::Brave);
  // Repeats are kept because Player::HasTag can ask for a number of copies.
  c->AddTag(Adventure::Tag::Brave);
  EXPECT_EQ(c->careerData->tags, (std::vector<Adventure::Tag>{Adventure::Tag::Brave, Adventure::Tag::Brave}));
  c->AddChoice(0);
  c->AddChoice(-2);
  c->AddChoice(14);
  c->AddChoice(14);
  EXPECT_EQ(c->careerData->choices, (std::vector<int>{14, 14}));
  LogCapture log;
  c->AddAdventure(45);
  c->AddAdventure(45);
  // Rejected from the list but still logged, so the log line alone does not prove that an
  // adventure was added.
  c->AddAdventure(0);
  EXPECT_EQ(c->careerData->adventures, std::vector<int>{45});
  EXPECT_TRUE(log.Contains("Add adventure 45"));
  EXPECT_TRUE(log.Contains("Add adventure 0"));
}

TEST_F(PlayerControllerTest, ResetAgingMovesThePointsIntoTheAdjustment) {
  c->characterData->aging = 3;
  c->careerData->experience = 5000;
  c->careerData->ageAdjustment = 2;
  // Read before the reset, since the reset clears the aging value that feeds it. With 3 points,
  // for example, the adjustment would go from 2 to -1.
  const int points = Aging::GetAgingPoints(*c->careerData, *c->characterData);
  c->ResetAging();
  EXPECT_EQ(c->careerData->ageAdjustment, 2 - points);
  EXPECT_EQ(c->characterData->aging, 0);
}

TEST_F(PlayerControllerTest, StartGivesACareerWhenThereIsNone) {
  auto& other = platform::GameObject::Create("Other").AddComponent<PlayerController>();
  EXPECT_EQ(other.careerData, nullptr);
  // The career is created when the component starts, not when it is added, so one frame has to run
  // first.
  engine_->RunFrames(1);
  ASSERT_NE(other.careerData, nullptr);
  EXPECT_EQ(other.careerData->money, 50);
}

}  // namespace
}  // namespace kelvard::test
