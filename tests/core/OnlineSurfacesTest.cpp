/*
 * Exercises achievement tracking, the account state and the news ids, with the local save and the
 * platform settings as the places where results are checked. Reports go in through static
 * SocialManager calls, change the lists held by a live component and come back out as
 * semicolon-separated text in the save. A component has to have its lists loaded before partial
 * progress can be recorded, either by calling LoadCompletedV2 or through Player::Load. The
 * migration tests start from plain settings keys and check what arrives in the save.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "online/Authenticator.h"
#include "online/PriorityMessageManager.h"
#include "online/SocialManager.h"

namespace kelvard::test {
namespace {

using Achievement = SocialManager::Achievement;

class SocialManagerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    m = MakeManagers();
    // Created before Player::Load, so the load chain already finds the component and fills its
    // lists.
    social = &platform::GameObject::Create("Social").AddComponent<SocialManager>();
    Player::Load();
  }
  Managers m;
  SocialManager* social = nullptr;
};

TEST_F(SocialManagerTest, ThirtyThreeAchievementsWithTheirNumbers) {
  EXPECT_EQ(static_cast<int>(Achievement::Mortality), 1);
  EXPECT_EQ(static_cast<int>(Achievement::Hunter), 28);
  EXPECT_EQ(static_cast<int>(Achievement::LynxBanner), 33);
  EXPECT_EQ(ToString(Achievement::ForeignStronghold), "ForeignStronghold");
  EXPECT_EQ(ParseAchievement("Hunter"), Achievement::Hunter);
  // Numeric text is converted without a range check: 99 is kept although the highest named value
  // tested is 33. Names, by contrast, must match in case.
  EXPECT_EQ(ParseAchievement("99"), static_cast<Achievement>(99));
  EXPECT_EQ(ParseAchievement("hunter"), std::nullopt);
}

TEST_F(SocialManagerTest, LoadingReadsNamesAndNumbersAndWritesNumbersBack) {
  auto save = SaveManager::LocalSave();
  // Traced by entry: 1 is kept, the second 1 is a duplicate, Hunter becomes 28, the blank is
  // skipped, 99 stays as a number and the unknown word is dropped. The save is then rewritten as
  // 1;28;99.
  save->completedAchievements = "1;1;Hunter;;99;nonsense";
  save->completedAchievementParts = "First Blood;;Accuracy";
  social->LoadCompletedV2();
  EXPECT_EQ(*social->completedAchievements(),
            (std::vector<Achievement>{Achievement::Mortality, Achievement::Hunter, static_cast<Achievement>(99)}));
  EXPECT_EQ(save->completedAchievements, "1;28;99");
  EXPECT_EQ(*social->completedParts(), (std::vector<std::string>{"First Blood", "Accuracy"}));
}

TEST_F(SocialManagerTest, CompletionHappensOnceAtFullProgress) {
  // 99.67 is 299 of 300 as a percentage, just short of completion. Values of 100 and above
  // complete, and repeating them adds no second entry.
  SocialManager::ReportAchievement(Achievement::Spartan, 99.67);
  EXPECT_FALSE(social->IsAchievementCompleted(Achievement::Spartan));
  SocialManager::ReportAchievement(Achievement::Spartan, 100.0);
  SocialManager::ReportAchievement(Achievement::Spartan, 150.0);
  SocialManager::ReportAchievement(Achievement::Undefined, 100.0);
  EXPECT_EQ(*social->completedAchievements(), std::vector<Achievement>{Achievement::Spartan});
  EXPECT_EQ(SaveManager::LocalSave()->completedAchievements, "5");
}

TEST_F(SocialManagerTest, CollectorNeedsAllElevenStyleRewards) {
  social->LoadCompletedV2();
  // Domination is stored as a part but does not count towards Collector, which is why the final
  // size is 12: eleven required parts plus this one.
  SocialManager::ReportPartialAchievement(Achievement::Collector, "Domination");
  // Stops one short of the end, leaving the last required part, A Mighty Blow, to be reported
  // separately below.
  for (std::size_t i = 0; i + 1 < SocialManager::collectorParts().size(); ++i) {
    SocialManager::ReportPartialAchievement(Achievement::Collector, std::string(SocialManager::collectorParts()[i]));
  }
  // A repeated part must not stand in for the one still to come.
  SocialManager::ReportPartialAchievement(Achievement::Collector, "First Blood");
  EXPECT_FALSE(social->IsAchievementCompleted(Achievement::Collector));
  SocialManager::ReportPartialAchievement(Achievement::Collector, "A Mighty Blow");
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::Collector));
  EXPECT_EQ(social->completedParts()->size(), 12u);
  EXPECT_TRUE(SaveManager::LocalSave()->completedAchievementParts.starts_with("Domination;First Blood;"));
}

TEST_F(SocialManagerTest, PartsWaitForTheListToBeLoaded) {
  auto& fresh = platform::GameObject::Create("Other").AddComponent<SocialManager>();
  SocialManager::ReportPartialAchievement(Achievement::LadiesMan, "MARRIED_FALLOW");
  // An unset list differs from an empty one: until loading has happened, a reported part is not
  // collected.
  EXPECT_FALSE(fresh.completedParts().has_value());
}

TEST_F(SocialManagerTest, DeathChecks) {
  social->LoadCompletedV2();
  m.controller->careerData->memories = {"MIKLAGARD"};
  m.controller->careerData->money = 1000;
  m.controller->careerData->tags = {Adventure::Tag::Married};
  // One below the threshold. Nothing but this count changes before the second check, so 300 is
  // shown to be the first value that completes Spartan.
  m.player->totalStats->deaths = 299;
  SocialManager::CheckDeathAchievements();
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::Mortality));
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::SeeMiklagardAndDie));
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::Hoarder));
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::FamilyMan));
  EXPECT_FALSE(social->IsAchievementCompleted(Achievement::TribalKing));
  EXPECT_FALSE(social->IsAchievementCompleted(Achievement::Spartan));
  m.player->totalStats->deaths = 300;
  SocialManager::CheckDeathAchievements();
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::Spartan));
}

TEST_F(SocialManagerTest, ResetEmptiesOnlyTheMemory) {
  SocialManager::ReportAchievement(Achievement::Hunter, 100);
  SocialManager::ResetAchievements();
  EXPECT_TRUE(social->completedAchievements()->empty());
  // The saved text survives the reset, so a later load can bring the completion back.
  EXPECT_EQ(SaveManager::LocalSave()->completedAchievements, "28");
}

TEST_F(SocialManagerTest, TheOldestFormatsTextsAreCopied) {
  platform::PlayerSettings::SetString("completedAchievements", "1;2");
  SocialManager::MigrateSaveManager();
  EXPECT_EQ(SaveManager::LocalSave()->completedAchievements, "1;2");
  // The parts key was never set, and migration turns that into empty text.
  EXPECT_EQ(SaveManager::LocalSave()->completedAchievementParts, "");
}

TEST_F(SocialManagerTest, TheLoadChainReloadsTheLists) {
  SaveManager::LocalSave()->completedAchievements = "2";
  Player::Load();
  EXPECT_TRUE(social->IsAchievementCompleted(Achievement::LearnToFly));
}

class OnlineSurfacesTest : public CoreTest {};

TEST_F(OnlineSurfacesTest, TheAuthenticatorHasNoAccountYet) {
  using Varnel::Authentication::Authenticator;
  Authenticator::Init();
  EXPECT_TRUE(Authenticator::IsInitialized());
  EXPECT_FALSE(Authenticator::HasLoggedIn());
  EXPECT_FALSE(Authenticator::IsVerified());
}

TEST_F(OnlineSurfacesTest, NewsIdsOfTheOldestFormatMoveIntoTheSave) {
  PriorityMessageManager::MigrateSaveManager();
  // With no old setting present, the list must stay empty and not gain one blank id.
  EXPECT_TRUE(SaveManager::LocalSave()->readMessages.read.empty());
  platform::PlayerSettings::SetString("readPriorityMessages", "a,,b");
  platform::PlayerSettings::SetString("consumedActions", "x");
  PriorityMessageManager::MigrateSaveManager();
  EXPECT_EQ(SaveManager::LocalSave()->readMessages.read, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SaveManager::LocalSave()->consumedMessageActions.consumed, std::vector<std::string>{"x"});
}

TEST_F(OnlineSurfacesTest, ANewsManagerTakesAndGivesItsIds) {
  MakeManagers();
  Player::Load();
  auto& news = platform::GameObject::Create("News").AddComponent<PriorityMessageManager>();
  SaveManager::LocalSave()->readMessages.read = {"m1"};
  news.InitSyncV2();
  EXPECT_EQ(news.ReadMessageIds, std::vector<std::string>{"m1"});
  // Added to the manager's own list and not to the save; saving has to collect it from there.
  news.ConsumedActionIds.push_back("r1");
  SaveManager::Save(false);
  EXPECT_EQ(platform::json::Parse(StoredText())["consumedMessageActions"]["consumed"][0], "r1");
}

}  // namespace
}  // namespace kelvard::test
