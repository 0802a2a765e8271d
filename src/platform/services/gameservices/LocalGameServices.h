#pragma once

// The embedded game services: a local player named after the system user,
// achievements and leaderboards defined in data/GameServices and kept in the
// user data folder (written off the main thread), the screens as service
// sheets. Signing in fails offline.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/services/gameservices/GameServices.h"

namespace platform::gameservices {

class LocalGameServices : public IGameServices, public std::enable_shared_from_this<LocalGameServices> {
 public:
  struct Definition {
    AchievementDescription description;
    int steps = 0;  // an incremental achievement's steps to completion; 0 for others
  };
  struct Board {
    std::string id;
    std::string title;
  };

  // Empty paths: the game's data (GameServices/) and the user data folder.
  explicit LocalGameServices(std::filesystem::path definitionsFolder = {}, std::filesystem::path stateFolder = {});
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  void Authenticate(std::function<void(SignInStatus)> answer) override;
  bool IsAuthenticated() const override { return signedIn_; }
  std::string UserName() const override { return signedIn_ ? userName_ : std::string(); }
  std::string DisplayName() const override { return userName_; }
  void LoadAchievementDescriptions(std::function<void(std::optional<std::vector<AchievementDescription>>)> answer) override;
  void LoadAchievements(std::function<void(std::vector<AchievementProgress>)> answer) override;
  void ReportProgress(const std::string& achievementId, double percent, Done answer) override;
  void IncrementAchievement(const std::string& achievementId, int steps, Done answer) override;
  void ReportScore(long long score, const std::string& leaderboardId, Done answer) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;

  // The best score of each leaderboard as kept (tests, the screens).
  std::map<std::string, long long> BestScores() const { return best_; }
  // Waits until every write handed to the writer has reached the disk.
  void Flush() override;

 private:
  void LoadDefinitions();
  void LoadState();
  void QueueWrite();
  void Writer();
  template <class F>
  void Later(F&& f);
  void Answer(Done answer, bool ok);
  const Definition* Find(const std::string& id) const;

  std::filesystem::path definitionsFolder_;
  std::filesystem::path stateFolder_;
  bool loaded_ = false;
  bool signedIn_ = false;
  std::string userName_;
  std::vector<Definition> definitions_;
  std::vector<Board> boards_;
  std::map<std::string, double> progress_;  // percent by achievement id
  std::map<std::string, int> steps_;
  std::map<std::string, long long> best_;

  // What the writer stores: a copy of the kept state, so the main thread
  // neither formats nor writes it.
  struct State {
    std::string player;
    std::map<std::string, double> progress;
    std::map<std::string, int> steps;
    std::map<std::string, long long> best;
  };
  static std::string StateText(const State& state);

  // The writer thread takes the newest state and stores it; a newer state
  // handed over meanwhile replaces one not yet taken.
  mutable std::mutex writeMutex_;
  std::condition_variable writeWake_;
  std::condition_variable writeDone_;
  std::optional<State> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace platform::gameservices
