#pragma once

// A phone platform's game services: sign-in of the local player, the
// achievements with their descriptions, progress and incremental steps, the
// leaderboards, and their two screens. Every answer reaches its callback on
// the main thread, never during the call.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::gameservices {

enum class SignInStatus { Success = 0, Canceled = 1, NetworkError = 2, InternalError = 3, NotAuthenticated = 4 };

struct AchievementDescription {
  std::string id;
  std::string title;
  std::string achievedDescription;
  std::string unachievedDescription;
  int points = 0;
  bool hidden = false;
};

struct AchievementProgress {
  std::string id;
  double percentCompleted = 0.0;
  bool completed = false;
};

class IGameServices {
 public:
  using Done = std::function<void(bool success)>;

  virtual ~IGameServices() = default;
  virtual void Authenticate(std::function<void(SignInStatus)> answer) = 0;
  virtual bool IsAuthenticated() const = 0;
  virtual std::string UserName() const = 0;
  virtual std::string DisplayName() const = 0;
  // None when the descriptions cannot be loaded.
  virtual void LoadAchievementDescriptions(
      std::function<void(std::optional<std::vector<AchievementDescription>>)> answer) = 0;
  virtual void LoadAchievements(std::function<void(std::vector<AchievementProgress>)> answer) = 0;
  virtual void ReportProgress(const std::string& achievementId, double percent, Done answer) = 0;
  virtual void IncrementAchievement(const std::string& achievementId, int steps, Done answer) = 0;
  virtual void ReportScore(long long score, const std::string& leaderboardId, Done answer) = 0;
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;
  // Waits until everything reported so far is kept (services that keep
  // nothing of their own return at once).
  virtual void Flush() {}
};

// The game services in force: the local ones unless a test put others.
class GameServices {
 public:
  static std::shared_ptr<IGameServices> Current();
  // Null goes back to the local game services (made again on next use).
  static void SetCurrent(std::shared_ptr<IGameServices> services);
  // At the end of a run: waits until the services in force have kept what
  // was reported, and lets them go.
  static void Shutdown();
};

}  // namespace platform::gameservices
