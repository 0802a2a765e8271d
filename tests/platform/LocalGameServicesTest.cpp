/*
 * Runs the local game services against definition files and a state folder inside a temporary
 * folder. A test builds the services, usually signs in, and makes reports; the answers wait in the
 * main thread dispatcher until the test runs it, so the helpers can check that none comes during a
 * call. What was kept is read back through the services, from the state file, or through a second
 * instance on the same folders, which stands for a restart. The dispatcher and the service sheet
 * are shared by the whole process, so the fixture clears both before and after each test.
 */
#include "platform/services/gameservices/LocalGameServices.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/os/Dispatcher.h"
#include "platform/services/ServiceSheet.h"
#include "platform/storage/AtomicFile.h"

namespace platform::gameservices {
namespace {

using testsupport::LogRecord;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Two achievements (one counted in steps) and two leaderboards of the test's
// own, and a state folder beside them.
class LocalGameServicesTest : public ::testing::Test {
 protected:
  // Only the definitions folder is made here; the state folder is left for the services to create.
  // Each temporary stream closes at the end of its statement, so the definitions are on disk
  // before Make runs.
  void SetUp() override {
    MainThreadDispatcher::Clear();
    ServiceSheet::Clear();
    std::filesystem::create_directories(definitions());
    std::ofstream(definitions() / "achievements.json") << R"({"achievements": [
      {"id": "first_blood", "title": "First Blood", "description": "Won a fight.", "points": 10},
      {"id": "many_lives", "title": "Many Lives", "description": "Died 4 times.", "points": 20, "steps": 4},
      {"title": "no id, never offered"}]})";
    std::ofstream(definitions() / "leaderboards.json") << R"({"leaderboards": [
      {"id": "total", "title": "Total Glory"}, {"id": "death", "title": "Most Glorious Death"}]})";
  }
  void TearDown() override {
    MainThreadDispatcher::Clear();
    ServiceSheet::Clear();
  }

  std::filesystem::path definitions() const { return folder_ / "definitions"; }
  std::filesystem::path state() const { return folder_ / "state"; }
  std::filesystem::path stateFile() const { return state() / "state.json"; }

  std::shared_ptr<LocalGameServices> Make() const {
    return std::make_shared<LocalGameServices>(definitions(), state());
  }
  // The callback writes to a local by reference, which holds because the dispatcher is run before
  // this returns. When no answer comes, the expectation fails and InternalError is returned, so a
  // caller that asserts Success stops as well.
  static SignInStatus SignIn(LocalGameServices& services) {
    std::optional<SignInStatus> status;
    services.Authenticate([&](SignInStatus s) { status = s; });
    EXPECT_FALSE(status) << "answered during the call";
    MainThreadDispatcher::RunPending();
    EXPECT_TRUE(status) << "never answered";
    return status.value_or(SignInStatus::InternalError);
  }
  // The answer of one report, which must come on the next dispatcher run and not before.
  template <class Report>
  static bool Answer(Report&& report) {
    // Empty means not answered yet, which a plain bool could not tell from a refusal.
    std::optional<bool> answer;
    report([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer) << "answered during the call";
    MainThreadDispatcher::RunPending();
    EXPECT_TRUE(answer) << "never answered";
    return answer.value_or(false);
  }
  // Gives the loaded list keyed by id. An empty map can mean an empty list or no answer at all; a
  // test that then looks up an id with at() gets an exception, not a default to compare with.
  static std::map<std::string, AchievementProgress> Progress(LocalGameServices& services) {
    std::map<std::string, AchievementProgress> out;
    services.LoadAchievements([&](std::vector<AchievementProgress> list) {
      for (auto& p : list) out[p.id] = p;
    });
    MainThreadDispatcher::RunPending();
    return out;
  }
  // Without a state file the result is a null Json, and a member looked up in it is null too, so a
  // comparison with a number fails as an ordinary expectation.
  Json StoredState() const {
    const auto text = ReadFileAtMost(stateFile(), 1 << 20);
    return text ? json::Parse(*text) : Json();
  }

  // Pins the switch, so that a KELVARD_OFFLINE set on the machine cannot turn the sign-ins of
  // these tests into network errors.
  ScopedEnv online_{"KELVARD_OFFLINE", "0"};
  TempFolder folder_;
};

TEST_F(LocalGameServicesTest, ASignedInPlayerIsNamedAndSeesTheDefinedAchievements) {
  auto services = Make();
  EXPECT_FALSE(services->IsAuthenticated());
  EXPECT_TRUE(services->UserName().empty()) << "no user before the sign-in";
  ASSERT_EQ(SignIn(*services), SignInStatus::Success);
  EXPECT_TRUE(services->IsAuthenticated());
  EXPECT_FALSE(services->UserName().empty());
  EXPECT_EQ(services->UserName(), services->DisplayName());

  std::optional<std::vector<AchievementDescription>> descriptions;
  services->LoadAchievementDescriptions([&](auto list) { descriptions = std::move(list); });
  MainThreadDispatcher::RunPending();
  ASSERT_TRUE(descriptions);
  ASSERT_EQ(descriptions->size(), 2u) << "the entry without an id is left out";
  EXPECT_EQ((*descriptions)[0].id, "first_blood");
  EXPECT_EQ((*descriptions)[0].title, "First Blood");
  EXPECT_EQ((*descriptions)[0].achievedDescription, "Won a fight.");
  EXPECT_EQ((*descriptions)[1].points, 20);

  const auto progress = Progress(*services);
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_FALSE(progress.at("first_blood").completed);
  EXPECT_EQ(progress.at("many_lives").percentCompleted, 0.0);
}

TEST_F(LocalGameServicesTest, OfflineTheSignInFailsAndEveryReportIsRefusedAndKeptNowhere) {
  ScopedEnv offline("KELVARD_OFFLINE", "1");
  auto services = Make();
  EXPECT_EQ(SignIn(*services), SignInStatus::NetworkError);
  EXPECT_FALSE(services->IsAuthenticated());
  EXPECT_TRUE(services->UserName().empty());
  EXPECT_FALSE(Answer([&](auto done) { services->ReportProgress("first_blood", 100.0, done); }));
  EXPECT_FALSE(Answer([&](auto done) { services->IncrementAchievement("many_lives", 1, done); }));
  EXPECT_FALSE(Answer([&](auto done) { services->ReportScore(500, "total", done); }));
  // Starts out holding an empty list, so the expectation below passes only if the callback ran and
  // handed over nothing; an empty start would also pass with no answer.
  std::optional<std::vector<AchievementDescription>> descriptions{std::vector<AchievementDescription>{}};
  services->LoadAchievementDescriptions([&](auto list) { descriptions = std::move(list); });
  MainThreadDispatcher::RunPending();
  EXPECT_FALSE(descriptions) << "no descriptions without a signed-in player";
  EXPECT_TRUE(Progress(*services).empty());
  EXPECT_TRUE(services->BestScores().empty());
  services->Flush();
  EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

TEST_F(LocalGameServicesTest, ALeaderboardKeepsItsBestScoreOnly) {
  auto services = Make();
  ASSERT_EQ(SignIn(*services), SignInStatus::Success);
  // Each row runs on top of the ones before: 30 after 50 leaves 50, 80 replaces it, and a second
  // 80 or a -5 changes nothing. A score that does not beat the best is still answered with true,
  // because it was taken and not refused.
  const struct {
    long long score;
    long long best;
  } reports[] = {{50, 50}, {30, 50}, {80, 80}, {80, 80}, {-5, 80}};
  for (const auto& r : reports) {
    SCOPED_TRACE(r.score);
    EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(r.score, "total", done); }));
    EXPECT_EQ(services->BestScores().at("total"), r.best);
  }
  // A first score counts even when it is below zero.
  EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(-7, "death", done); }));
  EXPECT_EQ(services->BestScores().at("death"), -7);
  EXPECT_FALSE(Answer([&](auto done) { services->ReportScore(900, "no_such_board", done); }));
  EXPECT_FALSE(services->BestScores().contains("no_such_board"));
  services->Flush();
  EXPECT_EQ(StoredState()["scores"]["total"], 80);
  EXPECT_EQ(StoredState()["scores"]["death"], -7);
}

TEST_F(LocalGameServicesTest, ProgressNeverGoesBackAndStepsStopAtTheirCount) {
  auto services = Make();
  ASSERT_EQ(SignIn(*services), SignInStatus::Success);
  EXPECT_TRUE(Answer([&](auto done) { services->ReportProgress("first_blood", 60.0, done); }));
  // A lower value is accepted but leaves 60 standing, and the 250 after it is cut to 100, which
  // also marks the achievement completed.
  EXPECT_TRUE(Answer([&](auto done) { services->ReportProgress("first_blood", 20.0, done); }));
  EXPECT_EQ(Progress(*services).at("first_blood").percentCompleted, 60.0);
  EXPECT_TRUE(Answer([&](auto done) { services->ReportProgress("first_blood", 250.0, done); }));
  EXPECT_EQ(Progress(*services).at("first_blood").percentCompleted, 100.0);
  EXPECT_TRUE(Progress(*services).at("first_blood").completed);

  EXPECT_TRUE(Answer([&](auto done) { services->IncrementAchievement("many_lives", 1, done); }));
  // One step of the four defined is 25 percent. The nine steps that follow would make ten, but the
  // count stops at 4, and it is the count, not the percentage, that the file stores under steps.
  EXPECT_EQ(Progress(*services).at("many_lives").percentCompleted, 25.0);
  EXPECT_FALSE(Progress(*services).at("many_lives").completed);
  EXPECT_TRUE(Answer([&](auto done) { services->IncrementAchievement("many_lives", 9, done); }));
  EXPECT_EQ(Progress(*services).at("many_lives").percentCompleted, 100.0);
  EXPECT_TRUE(Progress(*services).at("many_lives").completed);
  services->Flush();
  EXPECT_EQ(StoredState()["steps"]["many_lives"], 4);
}

TEST_F(LocalGameServicesTest, ReportsOfUnknownOrWrongKindsAreRefused) {
  auto services = Make();
  ASSERT_EQ(SignIn(*services), SignInStatus::Success);
  const struct {
    const char* what;
    std::function<void(IGameServices::Done)> report;
  } cases[] = {
      {"progress of an unknown achievement", [&](auto done) { services->ReportProgress("nothing", 100.0, done); }},
      {"steps of an achievement without steps", [&](auto done) { services->IncrementAchievement("first_blood", 1, done); }},
      {"steps of an unknown achievement", [&](auto done) { services->IncrementAchievement("nothing", 1, done); }},
      {"no steps", [&](auto done) { services->IncrementAchievement("many_lives", 0, done); }},
      {"steps taken back", [&](auto done) { services->IncrementAchievement("many_lives", -2, done); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Answer(c.report));
  }
  // A refusal must also change nothing: both defined achievements are still at zero and the
  // unknown id has not been added.
  const auto progress = Progress(*services);
  EXPECT_EQ(progress.at("first_blood").percentCompleted, 0.0);
  EXPECT_EQ(progress.at("many_lives").percentCompleted, 0.0);
  EXPECT_FALSE(progress.contains("nothing"));
}

TEST_F(LocalGameServicesTest, WhatWasReportedIsThereAfterARestartEvenWithoutAFlush) {
  {
    auto services = Make();
    ASSERT_EQ(SignIn(*services), SignInStatus::Success);
    EXPECT_TRUE(Answer([&](auto done) { services->ReportProgress("first_blood", 100.0, done); }));
    EXPECT_TRUE(Answer([&](auto done) { services->IncrementAchievement("many_lives", 1, done); }));
    EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(1234, "total", done); }));
    // Reported in the last frame of a run: gone before its answer could come.
    services->ReportScore(2000, "death", {});
  }
  // The first services are destroyed at the end of the block above, before this instance reads the
  // folder. Nothing called Flush, so the state must have reached the disk by the time they were
  // gone.
  auto again = Make();
  ASSERT_EQ(SignIn(*again), SignInStatus::Success);
  const auto progress = Progress(*again);
  EXPECT_TRUE(progress.at("first_blood").completed);
  EXPECT_EQ(progress.at("many_lives").percentCompleted, 25.0);
  EXPECT_EQ(again->BestScores().at("total"), 1234);
  // This score had no callback and the dispatcher was not run after it, so storing must not hang
  // on the answer being delivered.
  EXPECT_EQ(again->BestScores().at("death"), 2000);
  // The steps go on from where they were.
  EXPECT_TRUE(Answer([&](auto done) { again->IncrementAchievement("many_lives", 1, done); }));
  EXPECT_EQ(Progress(*again).at("many_lives").percentCompleted, 50.0);
}

TEST_F(LocalGameServicesTest, AnUnreadableStateStartsAgainAndIsLogged) {
  // The third text is a proper JSON object, so no message is expected; "all" is no number and 1.5
  // no whole score, and both values are passed over.
  const struct {
    const char* what;
    const char* text;
    bool logged;
  } cases[] = {{"not JSON", "{\"progress\": ", true},
               {"not an object", "[1, 2]", true},
               {"values of the wrong kinds", R"({"progress": {"first_blood": "all"}, "scores": {"total": 1.5}})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(state());
    std::ofstream(stateFile(), std::ios::trunc) << c.text;
    // Made before the services, so a message logged while they load or sign in is caught, and made
    // anew each round, so that one case cannot answer for another.
    LogRecord log;
    auto services = Make();
    ASSERT_EQ(SignIn(*services), SignInStatus::Success);
    EXPECT_EQ(Progress(*services).at("first_blood").percentCompleted, 0.0);
    EXPECT_TRUE(services->BestScores().empty());
    EXPECT_EQ(log.AnyContains("kept achievements cannot be read"), c.logged);
    // The next report stores a sound state again.
    EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(5, "total", done); }));
    services->Flush();
    EXPECT_EQ(StoredState()["scores"]["total"], 5);
  }
}

TEST_F(LocalGameServicesTest, AStateThatCannotBeWrittenIsLoggedAndTheSessionGoesOn) {
  // A file where the state folder should be: no folder can be made there, whoever runs the test.
  std::ofstream(state()) << "in the way";
  // Outlives the block, so failed writes are recorded whether they happen at a report, at Flush or
  // when the services are destroyed.
  LogRecord log;
  {
    auto services = Make();
    ASSERT_EQ(SignIn(*services), SignInStatus::Success);
    EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(70, "total", done); }));
    services->Flush();
    EXPECT_EQ(services->BestScores().at("total"), 70) << "kept for the session";
    EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(90, "total", done); }));
  }
  EXPECT_TRUE(log.AnyContains("Local game services: ")) << "the failed write is logged";
  EXPECT_TRUE(std::filesystem::is_regular_file(state()));
}

TEST_F(LocalGameServicesTest, AnswersForServicesThatAreGoneNeverRun) {
  bool answered = false;
  {
    auto services = Make();
    // The services go away with the block, before the dispatcher runs. The flag lives outside it,
    // so a callback that ran by mistake would still have a live variable to set.
    services->ReportScore(10, "total", [&](bool) { answered = true; });
  }
  MainThreadDispatcher::RunPending();
  EXPECT_FALSE(answered);
}

TEST_F(LocalGameServicesTest, TheScreensShowTheKeptAchievementsAndBestScores) {
  auto services = Make();
  ASSERT_EQ(SignIn(*services), SignInStatus::Success);
  EXPECT_TRUE(Answer([&](auto done) { services->ReportProgress("first_blood", 100.0, done); }));
  EXPECT_TRUE(Answer([&](auto done) { services->IncrementAchievement("many_lives", 1, done); }));
  EXPECT_TRUE(Answer([&](auto done) { services->ReportScore(640, "death", done); }));
  const std::string user = services->UserName();

  services->ShowAchievementsUI();
  ASSERT_EQ(ServiceSheet::CurrentTitle(), "Achievements");
  // The heading counts completed achievements. The unfinished one shows its share, 1 step of 4 or
  // 25 percent, while the finished one has no figure.
  EXPECT_EQ(ServiceSheet::CurrentText(), user + ": 1 of 2 achievements\n\n"
                                                "[x] First Blood - Won a fight.\n"
                                                "[ ] Many Lives - Died 4 times. (25%)\n");
  EXPECT_EQ(ServiceSheet::CurrentButtons(), std::vector<std::string>{"Close"});
  ASSERT_TRUE(ServiceSheet::Press("Close"));

  services->ShowLeaderboardUI();
  ASSERT_EQ(ServiceSheet::CurrentTitle(), "Leaderboards");
  // The boards come in the order of their definitions, and one without a score says so instead of
  // showing zero.
  EXPECT_EQ(ServiceSheet::CurrentText(), "Total Glory: no score yet\nMost Glorious Death: 640 (" + user + ")\n");
}

}  // namespace
}  // namespace platform::gameservices
