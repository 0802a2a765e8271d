/*
 * Stands in for real game services with plain public fields: a test sets the scripted ones, runs
 * the code under test, then reads the recorded ones. Each callback runs inside the call that
 * received it, after the recording is done, so it already sees the new state. An empty callback is
 * skipped, and the call still counts.
 */
#pragma once

// Game services for tests: the test scripts the sign-in answer, the
// descriptions and completions delivered and which reports fail; the fake
// records every report. Answers come at once, in the order asked.

#include <string>
#include <vector>

#include "platform/services/gameservices/GameServices.h"

namespace platform::gameservices {

class FakeGameServices : public IGameServices {
 public:
  struct Report {
    std::string kind;  // "progress", "steps" or "score"
    std::string id;
    double value = 0.0;
  };

  // ---- scripted ----
  SignInStatus signInAnswer = SignInStatus::Success;
  std::string userName = "local_player";
  std::string displayName = "Local Player";
  // Left unset, this delivers nullopt, the interface's sign that descriptions cannot be loaded;
  // set an empty vector for a successful but empty load.
  std::optional<std::vector<AchievementDescription>> descriptions;
  std::vector<AchievementProgress> achievements;
  // Turns the answer of the three report calls to false; the reports are recorded all the same.
  bool failReports = false;

  // ---- recorded ----
  bool signedIn = false;
  int signIns = 0;
  int achievementsShown = 0;
  int leaderboardsShown = 0;
  std::vector<Report> reports;

  void Authenticate(std::function<void(SignInStatus)> answer) override {
    ++signIns;
    // Assigned on each attempt, so a later sign-in scripted to fail signs the user out again.
    signedIn = signInAnswer == SignInStatus::Success;
    if (answer) answer(signInAnswer);
  }
  bool IsAuthenticated() const override { return signedIn; }
  std::string UserName() const override { return signedIn ? userName : std::string(); }
  std::string DisplayName() const override { return displayName; }
  void LoadAchievementDescriptions(
      std::function<void(std::optional<std::vector<AchievementDescription>>)> answer) override {
    if (answer) answer(descriptions);
  }
  void LoadAchievements(std::function<void(std::vector<AchievementProgress>)> answer) override {
    if (answer) answer(achievements);
  }
  void ReportProgress(const std::string& id, double percent, Done answer) override {
    // Recorded without looking at signedIn, so a test can also catch reports made before the
    // sign-in.
    reports.push_back({"progress", id, percent});
    if (answer) answer(!failReports);
  }
  void IncrementAchievement(const std::string& id, int steps, Done answer) override {
    reports.push_back({"steps", id, static_cast<double>(steps)});
    if (answer) answer(!failReports);
  }
  void ReportScore(long long score, const std::string& id, Done answer) override {
    // A double holds whole numbers exactly up to 2^53; a larger score may be rounded in the
    // record.
    reports.push_back({"score", id, static_cast<double>(score)});
    if (answer) answer(!failReports);
  }
  void ShowAchievementsUI() override { ++achievementsShown; }
  void ShowLeaderboardUI() override { ++leaderboardsShown; }
};

}  // namespace platform::gameservices
