/*
 * Checks achievements, leaderboards and sign-in against a fake game service that records whatever
 * it is sent. A report goes through the static SocialManager calls; completions end in the
 * player's points, a banner and the save, while scores go to the service and, when that fails,
 * leave a maximum in the player settings. Sign-in merges the service's completions with the local
 * ones and swaps in the service's descriptions, which changes what later reports pay. The active
 * platform, the id tables and the login state are static, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "online/SocialManager.h"
#include "platform/services/gameservices/FakeGameServices.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard::test {
namespace {

using Achievement = SocialManager::Achievement;
using Leaderboard = SocialManager::Leaderboard;
using platform::gameservices::FakeGameServices;

// Starts each test with the fake service installed, Google Play as the active platform, default
// ids and an undecided login. Tests that need a signed-in player call SignIn themselves, after
// preparing the fake's answers.
class SocialTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    platform::gameservices::GameServices::SetCurrent(fake_);
    SocialManager::SetActiveSocialInterface(SocialManager::SocialInterface::GooglePlay);
    SocialManager::SetIds(std::nullopt);
    SocialManager::ResetState();
    m_ = MakeManagers();
    // The banner manager is attached to the object named "GameManager", so the managers have to be
    // made first.
    banners_ = &platform::GameObject::Find("GameManager")->AddComponent<OverlayMessageManager>();
    social_ = &platform::GameObject::Create("Social").AddComponent<SocialManager>();
    Player::Load();
    FinishSplash();
  }
  void TearDown() override {
    // Uninstalls the fake and restores the static settings, so a platform or id table chosen by
    // one test does not reach the next.
    platform::gameservices::GameServices::SetCurrent(nullptr);
    SocialManager::SetActiveSocialInterface(SocialManager::SocialInterface::GooglePlay);
    SocialManager::SetIds(std::nullopt);
    SocialManager::ResetState();
    CoreTest::TearDown();
  }
  int epic() const { return m_.player->playerData->epicPoints; }
  std::vector<std::string> Banners() const {
    std::vector<std::string> titles;
    for (const auto& b : banners_->messages()) titles.push_back(b.title);
    return titles;
  }
  // Lists the recorded reports of one kind as "id=value", in the order they were sent. The value
  // is cut to a whole number, so 100.0 reads as "100".
  std::vector<std::string> Reports(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& r : fake_->reports) {
      if (r.kind == kind) out.push_back(r.id + "=" + std::to_string(static_cast<long long>(r.value)));
    }
    return out;
  }
  void SignIn() {
    SocialManager::Login(true);
    // A fatal assertion in a helper only leaves the helper. The calling test goes on after a
    // failed sign-in, though it is marked as failed.
    ASSERT_EQ(SocialManager::LoggedIngState(), SocialManager::LoginState::In);
  }

  std::shared_ptr<FakeGameServices> fake_ = std::make_shared<FakeGameServices>();
  Managers m_;
  OverlayMessageManager* banners_ = nullptr;
  SocialManager* social_ = nullptr;
};

TEST_F(SocialTest, TheIdTablesFollowTheActivePlatform) {
  EXPECT_EQ(SocialManager::GetAchievementId(Achievement::Mortality), "kelvard_mortality");
  EXPECT_EQ(SocialManager::GetAchievementId(Achievement::LadiesMan), "") << "no id on the game services";
  EXPECT_EQ(SocialManager::GetAchievementIdFromPlarformId("kelvard_hunter"), "kelvard_hunter");
  // An achievement has an id of the game's own and may have one for the platform. LadiesMan has
  // only the former, so the lookup by platform id gives Undefined while the lookup by the game's
  // id finds it.
  EXPECT_EQ(SocialManager::GetAchievementByPlatformId("kelvard_ladies_man"), Achievement::Undefined);
  EXPECT_EQ(SocialManager::GetAchievementById("kelvard_ladies_man"), Achievement::LadiesMan);
  EXPECT_EQ(SocialManager::GetLeaderboardId(Leaderboard::DeathGlory), "kelvard_death_glory");
  const auto table = SocialManager::MakeDescriptions();
  ASSERT_EQ(table.size(), 33u);
  EXPECT_EQ(table[31].title, "Platformer");
  EXPECT_EQ(table[31].points, 70);
  SocialManager::SetActiveSocialInterface(SocialManager::SocialInterface::None);
  // Without a platform an achievement id comes back as an empty string, but a leaderboard id as no
  // value, so callers have to test the two differently.
  EXPECT_EQ(SocialManager::GetAchievementId(Achievement::Mortality), "");
  EXPECT_FALSE(SocialManager::GetLeaderboardId(Leaderboard::TotalGlory));
}

TEST_F(SocialTest, AFirstCompletionPaysShowsItsBannerAndIsSavedWithThePayment) {
  const int before = epic();
  SocialManager::ReportAchievement(Achievement::Mortality, 100.0);
  // The repeated report must change nothing: the points rise by 10 once and there is a single
  // banner.
  SocialManager::ReportAchievement(Achievement::Mortality, 100.0);
  EXPECT_EQ(epic(), before + 10);
  EXPECT_EQ(Banners(), std::vector<std::string>{"Mortality +10\xE2\x82\xAC"});
  EXPECT_EQ(banners_->messages().front().message, "Died.");
  const auto stored = platform::json::Parse(StoredText());
  // The save holds completions as numbers, and Mortality is 1. Finding it beside the new balance
  // shows that one save carries both, so a reward cannot be stored without its completion and paid
  // again later.
  EXPECT_EQ(stored["completedAchievements"], "1") << "the completion is in the save that holds its reward";
  EXPECT_EQ(stored["playerData"]["epicPoints"], before + 10);
  EXPECT_TRUE(fake_->reports.empty()) << "not signed in: nothing is sent";
}

TEST_F(SocialTest, WithoutAnActivePlatformNothingCompletes) {
  SocialManager::SetActiveSocialInterface(SocialManager::SocialInterface::None);
  const int before = epic();
  // With no platform the completion is not recorded, so nothing is paid and the achievement stays
  // open.
  SocialManager::ReportAchievement(Achievement::Mortality, 100.0);
  EXPECT_FALSE(social_->IsAchievementCompleted(Achievement::Mortality));
  EXPECT_EQ(epic(), before);
  SocialManager::ReportDeathScore("", "", 10, 10, 10);
  EXPECT_TRUE(fake_->reports.empty());
}

TEST_F(SocialTest, AnAchievementWithoutAPlatformIdStaysOpen) {
  SocialManager::ReportAchievement(Achievement::LadiesMan, 100.0);
  EXPECT_FALSE(social_->IsAchievementCompleted(Achievement::LadiesMan));
}

TEST_F(SocialTest, SigningInMergesTheServicesCompletionsAndSendsEveryCompletedOne) {
  // Completed before sign-in, so it is paid at once but not sent. It has to survive the merge and
  // go out together with the service's own completion.
  SocialManager::ReportAchievement(Achievement::Hunter, 100.0);
  // Thickwood is complete on the service and is taken over; Mastery, at 40 percent and not
  // completed, has to stay out of the merged list.
  fake_->achievements = {{"kelvard_thickwood", 100.0, true}, {"kelvard_mastery", 40.0, false}};
  fake_->descriptions = std::vector<platform::gameservices::AchievementDescription>{
      {"kelvard_foreign_stronghold", "Platformer", "Defeated Styrm the Gloomy.", "", 70, false}};
  // Read after Hunter has been paid, so the comparison below shows only what sign-in does to the
  // points.
  const int before = epic();
  SignIn();
  EXPECT_EQ(m_.player->playerData->userName, "local_player");
  EXPECT_EQ(*social_->completedAchievements(), (std::vector<Achievement>{Achievement::Hunter, Achievement::Thickwood}));
  EXPECT_EQ(epic(), before) << "completions from the services are not paid";
  EXPECT_EQ(Reports("progress"), (std::vector<std::string>{"kelvard_hunter=100", "kelvard_thickwood=100"}));
  // Hunter is 28 and Thickwood 30; the save joins the numbers with a semicolon.
  EXPECT_EQ(SaveManager::LocalSave()->completedAchievements, "28;30");
  ASSERT_EQ(social_->achievementsDescriptions().size(), 1u);

  // Platform descriptions with the same ids: the local table's reward and the banner.
  SocialManager::ReportAchievement(Achievement::ForeignStronghold, 100.0);
  EXPECT_EQ(epic(), before + 70);
  EXPECT_EQ(Banners().back(), "Platformer +70\xE2\x82\xAC");
  EXPECT_EQ(Reports("progress").back(), "kelvard_foreign_stronghold=100");
  // Sign-in replaced the descriptions with the service's single entry, so Mortality, which
  // completes with the local table, no longer does.
  SocialManager::ReportAchievement(Achievement::Mortality, 100.0);
  EXPECT_FALSE(social_->IsAchievementCompleted(Achievement::Mortality)) << "no description for it now";
  // Partial progress goes out as a "steps" report instead of "progress", and the fraction arrives
  // as one whole step. It is sent although no description for Spartan is loaded.
  SocialManager::ReportAchievement(Achievement::Spartan, 1.0 / 3.0);
  EXPECT_EQ(Reports("steps"), std::vector<std::string>{"kelvard_spartan=1"}) << "one step a death";
}

TEST_F(SocialTest, OnGooglePlayWithOtherIdsThePlatformsPointsAreScaledAndNoBannerShows) {
  SocialManager::IdTables tables = SocialManager::Ids();
  tables.achievementIdsGooglePlay[Achievement::Mortality] = "CgkI_mortality";
  tables.achievementIdsGooglePlay[Achievement::Hunter] = "CgkI_hunter";
  tables.achievementIdsGooglePlay[Achievement::Adulthood] = "CgkI_adulthood";
  SocialManager::SetIds(tables);
  fake_->descriptions = std::vector<platform::gameservices::AchievementDescription>{
      {"CgkI_mortality", "Mortality", "Died.", "", 1000, false},
      {"CgkI_hunter", "Hunter", "Hunted.", "", 250, false},
      {"CgkI_adulthood", "Adulthood", "Level 4", "", 650, false}};
  SignIn();
  // The service's ids are translated back to the game's own when descriptions are loaded. The
  // banner finds no match here because the two ids differ; in the tests with default ids they are
  // equal and it shows.
  ASSERT_EQ(social_->achievementsDescriptions()[0].id, "kelvard_mortality");
  const struct {
    Achievement achievement;
    int paid;
  } cases[] = {{Achievement::Mortality, 10}, {Achievement::Hunter, 250}, {Achievement::Adulthood, 6}};
  // Points of 1000 and 650 pay 10 and 6, which fits a division by 100 that drops the fraction,
  // while 250 is paid in full. Each case uses a different achievement, since only a first
  // completion pays.
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.achievement));
    const int before = epic();
    SocialManager::ReportAchievement(c.achievement, 100.0);
    EXPECT_TRUE(social_->IsAchievementCompleted(c.achievement));
    EXPECT_EQ(epic(), before + c.paid);
  }
  EXPECT_TRUE(Banners().empty()) << "no description's id is the platform's";
}

TEST_F(SocialTest, DeathAndWinScoresAreReportedInOrder) {
  SignIn();
  SocialManager::ReportDeathScore("Ulf", "Ulf", 900, 300, 120);
  SocialManager::ReportWinScore(45, 945);
  // The numeric arguments of a death are total, character and death glory, but they are sent as
  // total, death, character. A win sends its total before the victory score.
  EXPECT_EQ(Reports("score"), (std::vector<std::string>{"kelvard_total_glory=900", "kelvard_death_glory=120",
                                                        "kelvard_character_glory=300", "kelvard_total_glory=945",
                                                        "kelvard_victory_glory=45"}));
  EXPECT_EQ(social_->unreportedDeathScore, 0);
  // The default of -1 tells a stored 0 from a missing key: the maximum must have been written as
  // cleared, not just be absent.
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedVictoryScore", -1), 0);
}

TEST_F(SocialTest, FailedReportsKeepTheirMaximaUntilOneGoesThrough) {
  fake_->failReports = true;
  SocialManager::ReportDeathScore("", "", 900, 300, 120);
  // Lower in character and death glory than the first report, so 300 and 120 stay. The total rises
  // to 950, yet no maximum is kept for that board.
  SocialManager::ReportDeathScore("", "", 950, 250, 80);
  EXPECT_EQ(social_->unreportedDeathScore, 120);
  EXPECT_EQ(social_->unreportedCharacterScore, 300);
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedDeathScore"), 120);
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedCharacterScore"), 300);
  EXPECT_FALSE(platform::PlayerSettings::HasKey("unreportedTotalScore"));
  fake_->failReports = false;
  // One successful report clears its own board's maximum, even with a score of 50 below the stored
  // 120, and leaves the other boards alone.
  SocialManager::ReportScore(Leaderboard::DeathGlory, 50);
  EXPECT_EQ(social_->unreportedDeathScore, 0);
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedDeathScore", -1), 0);
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedCharacterScore"), 300) << "another board's maximum stays";
  SocialManager::ReportScore(Leaderboard::Undefined, 5);
  // Two deaths of three reports each and the single score make seven, so the fake also records
  // reports that fail. Unlike achievement progress, scores are sent here without a sign-in.
  EXPECT_EQ(fake_->reports.size(), 7u) << "an unknown board sends nothing";
}

TEST_F(SocialTest, TheMaximaAwaitingAnAnswerAreOnDiskWhenTheGameQuits) {
  fake_->failReports = true;
  SocialManager::ReportDeathScore("", "", 900, 300, 120);
  SocialManager::ReportWinScore(45, 945);
  fake_->failReports = false;
  // A successful victory report resets the 45 left by the failed win, so the stored value is 0
  // after reopening.
  SocialManager::ReportScore(Leaderboard::VictoryGlory, 30);
  platform::PlayerSettings::Save();
  // Closing and reopening the settings file drops what is held in memory, so the values read below
  // come from disk.
  platform::PlayerSettings::Close();
  ASSERT_TRUE(platform::PlayerSettings::Open(dataDir() / "settings.db"));
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedDeathScore"), 120);
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedCharacterScore"), 300);
  EXPECT_EQ(platform::PlayerSettings::GetInt("unreportedVictoryScore", -1), 0) << "cleared by the answer";
}

TEST_F(SocialTest, TheScreensSignInFirstWhenSignedOut) {
  fake_->signInAnswer = platform::gameservices::SignInStatus::NetworkError;
  SocialManager::Login(true);
  EXPECT_EQ(SocialManager::LoggedIngState(), SocialManager::LoginState::Out);
  fake_->signInAnswer = platform::gameservices::SignInStatus::Success;
  // When signed out, this call spends itself on signing in and shows nothing; only the next one
  // opens the screen. With the failed attempt above that makes two sign-ins in total.
  SocialManager::ShowLeaderboards();
  EXPECT_EQ(fake_->leaderboardsShown, 0);
  EXPECT_EQ(SocialManager::LoggedIngState(), SocialManager::LoginState::In);
  SocialManager::ShowLeaderboards();
  SocialManager::ShowAchievements();
  EXPECT_EQ(fake_->leaderboardsShown, 1);
  EXPECT_EQ(fake_->achievementsShown, 1);
  EXPECT_EQ(fake_->signIns, 2);
}

TEST_F(SocialTest, WhileTheSignInIsPendingTheScreensDoNothing) {
  // Unlike the signed-out state, the undecided one must not start a sign-in of its own when a
  // screen is asked for.
  ASSERT_EQ(SocialManager::LoggedIngState(), SocialManager::LoginState::Indetermined);
  SocialManager::ShowAchievements();
  EXPECT_EQ(fake_->achievementsShown, 0);
  EXPECT_EQ(fake_->signIns, 0);
}

TEST(PlayServiceStatusTest, CodesMapToStatuses) {
  using S = SocialManager::PlayServiceStatus;
  // Both 0 and -1 count as success, and a code without an entry, such as 42, falls back to
  // UnknownError.
  const std::pair<int, S> cases[] = {{0, S::Success},         {-1, S::Success},         {1, S::ServiceMissing},
                                     {2, S::UpdateRequired},  {3, S::ServiceDisabled},  {18, S::ServiceUpdating},
                                     {9, S::ServiceInvalid},  {42, S::UnknownError}};
  for (const auto& [code, status] : cases) EXPECT_EQ(SocialManager::ToPlayServiceStatus(code), status) << code;
}

}  // namespace
}  // namespace kelvard::test
