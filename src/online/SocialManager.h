/*
 * Declares the component that records achievements, reports leaderboard scores and handles sign-in
 * to the game services. Requests such as Login and ReportScore enter through static methods, while
 * the completed lists, descriptions and unreported maxima belong to the component that Instance()
 * returns, so its result needs a null test. The login state, the active interface and the two
 * events are static: they exist without a component and outlast one that is destroyed. Scores
 * travel as BoardScore lists, and KeptMaximum ties a board's unreported maximum to its settings
 * key.
 */
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/services/gameservices/GameServices.h"

namespace kelvard {

// Achievements and leaderboards: completion once per account with its reward
// and banner, the saved lists, and the game services (sign-in, progress,
// scores, their screens).
class SocialManager : public platform::Component {
 public:
  enum class SocialInterface : int { None = 0, GameCenter = 1, OpenFeint = 2, GooglePlay = 3 };
  enum class LoginState : int { Indetermined = 0, In = 1, Out = 2 };
  enum class Leaderboard : int { Undefined = 0, TotalGlory = 1, CharacterGlory = 2, VictoryGlory = 3, DeathGlory = 4 };
  enum class PlayServiceStatus : int {
    Success = 0,
    ServiceMissing = 1,
    UpdateRequired = 2,
    ServiceDisabled = 3,
    ServiceUpdating = 4,
    ServiceInvalid = 5,
    UnknownError = 6,
  };
  // The real achievements run from 1 to 33 without a gap, and 0 stands for none. ParseAchievement
  // also accepts plain numbers, so renumbering a value changes what such text means, and a parsed
  // value may lie outside this list.
  enum class Achievement : int {
    Undefined = 0,
    Mortality = 1,
    LearnToFly = 2,
    VictimOfStagPeak = 3,
    SmoteHisRuin = 4,
    Spartan = 5,
    Survivor = 6,
    FamilyMan = 7,
    TheLegend = 8,
    HomeBoy = 9,
    SantaClaus = 10,
    TribalKing = 11,
    BrotherInLaw = 12,
    LadiesMan = 13,
    SeeMiklagardAndDie = 14,
    Adulthood = 15,
    Mastery = 16,
    StuffOfLegends = 17,
    Collector = 18,
    FlamingPassion = 19,
    ForAFewSilverCoins = 20,
    Vainglorious = 21,
    EternalTournamentVeteran = 22,
    EternalTournamentChampion = 23,
    BrotherSlayer = 24,
    RuneSinger = 25,
    Hoarder = 26,
    WhatDidYouDoThatFor = 27,
    Hunter = 28,
    HuntedBear = 29,
    Thickwood = 30,
    RuinedVillage = 31,
    ForeignStronghold = 32,
    LynxBanner = 33,
  };
  // Undefined is not counted, so this equals the highest number, LynxBanner's 33. A loop over the
  // real achievements runs from 1 through this value, and an array indexed by the number needs 34
  // slots.
  static constexpr int kAchievementCount = 33;

  // One achievement's description, local or as the game services gave it.
  struct AchievementWrapper {
    Achievement achievement = Achievement::Undefined;
    std::string socialPlatformId;
    // Optional, while socialPlatformId is a plain string: none is a different state from an empty
    // id, so test it before reading.
    std::optional<std::string> id;
    std::string title;
    std::string image;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int points = 0;
  };

  // Static, so a listener can subscribe before a SocialManager exists and is still subscribed
  // after one is destroyed. A listener with a shorter life has to remove itself.
  static inline platform::Event<> LogInSucceeded;
  static inline platform::Event<> LoggedOut;

  // The eleven style rewards that together complete Collector.
  static const std::array<std::string_view, 11>& collectorParts();

  static SocialManager* Instance() { return instance_.get(); }

  // ---- game services ----
  // GooglePlay here: the local game services stand for the phone's.
  static SocialInterface ActiveSocialInterface() { return activeInterface_; }
  static LoginState LoggedIngState() { return loginState_; }
  static bool IsAuthenticated();
  static void ShowAchievements();
  static void ShowLeaderboards();
  static std::optional<std::string> GetUsename();

  // Starts the game-services sign-in.
  static void Login(bool silent);
  void LoginGooglePlay(bool silent);
  void GoogleLoginCallback(bool success);
  void OnGameCenterUserAuthenticate(bool success);
  void LogOutGooglePlay();

  // ---- leaderboards ----
  static void ReportDeathScore(const std::string& bestCharacterName, const std::string& bestDeathName, int totalScore,
                               int characterScore, int deathScore);
  static void ReportWinScore(int winScore, int totalScore);
  static void ReportScore(Leaderboard leaderboard, int score);
  static std::optional<std::string> GetLeaderboardId(Leaderboard leaderboard);
  static void GetUnreportedScores();
  static PlayServiceStatus ToPlayServiceStatus(int code);
  int unreportedCharacterScore = 0;
  int unreportedDeathScore = 0;
  int unreportedVictoryScore = 0;

  // ---- achievements ----
  // A progress of 100 or more completes the achievement, once.
  static void ReportAchievement(Achievement achievement, double progress);
  static void ReportPartialAchievement(Achievement achievement, const std::string& partId);
  static void CheckDeathAchievements();
  static void ResetAchievements();
  // Copies the oldest format's plain settings into the current saved game.
  static void MigrateSaveManager();

  static std::string GetAchievementId(Achievement achievement);
  // Forwards to GetAchievementId, so both give the same text for the same achievement and a change
  // there shows in both.
  static std::string GetPlatformId(Achievement achievement) { return GetAchievementId(achievement); }
  static Achievement GetAchievementByPlatformId(const std::string& platformId);
  static std::optional<std::string> GetAchievementIdFromPlarformId(const std::string& platformId);
  static Achievement GetAchievementById(const std::string& id);
  static std::vector<AchievementWrapper> MakeDescriptions();

  bool IsAchievementCompleted(Achievement achievement) const;
  void LoadCompletedV1();
  void LoadCompletedV2();
  void SaveCompleted();
  void SavePartials();
  const AchievementWrapper* GetWrapper(Achievement achievement) const;
  void OnLoadAchievementDescriptions(const std::optional<std::vector<platform::gameservices::AchievementDescription>>& d);
  void OnLoadAchievements(const std::vector<platform::gameservices::AchievementProgress>& achievements);
  void OnResetAchievements(bool success);

  // None and an empty list are different states here and in completedParts(); test the optional
  // before going through the list.
  const std::optional<std::vector<Achievement>>& completedAchievements() const { return completedAchievements_; }
  const std::optional<std::vector<std::string>>& completedParts() const { return completedParts_; }
  // Hands out the member itself, not a copy, so a pointer to an element must not be kept across a
  // change of the list.
  const std::vector<AchievementWrapper>& achievementsDescriptions() const { return achievementsDescriptions_; }

  // The id tables, from data/GameServices/ids.json (read once).
  struct IdTables {
    // Ids() returns these maps as const, so look entries up with find or at; operator[] would not
    // compile on them.
    std::map<Achievement, std::string> achievementIdDict;
    std::map<Achievement, std::string> achievementIdsGooglePlay;
    std::map<Leaderboard, std::string> leaderboardIdsGamecenter;
    std::map<Leaderboard, std::string> leaderboardIdsGooglePlay;
  };
  static const IdTables& Ids();
  // Tests: another platform, other tables, a fresh sign-in state.
  static void SetActiveSocialInterface(SocialInterface value) { activeInterface_ = value; }
  static void SetIds(std::optional<IdTables> tables);
  // Writes the field directly and not through SetLoginState, so this call raises neither
  // LogInSucceeded nor LoggedOut. The active interface and the id tables stay as they were set.
  static void ResetState() { loginState_ = LoginState::Indetermined; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Complete(Achievement achievement);
  void ShowBanner(const std::string& platformId);
  void SendProgress(Achievement achievement, double progress);
  void LoadCompleted(const std::optional<std::string>& completedText, const std::optional<std::string>& partsText);
  static void SetLoginState(LoginState state);

  struct BoardScore {
    Leaderboard leaderboard;
    int score;
  };
  // A board's unreported maximum, its settings key and what this run last
  // wrote there; none for TotalGlory, which keeps no maximum.
  struct KeptMaximum {
    // A reference, like stored below: writing through it changes the field it was bound to. The
    // struct must therefore not outlive the owner of those fields, and it can't be assigned over
    // once made.
    int& score;
    const char* key;
    // None means this run has written nothing yet, which is not the same as having written 0.
    std::optional<int>& stored;
  };
  std::optional<KeptMaximum> MaximumOf(Leaderboard leaderboard);
  // An initializer_list does not own its elements, which are gone once the calling statement ends.
  // Use the scores during the call, or copy them if they are needed later.
  static void ReportScores(std::initializer_list<BoardScore> scores);
  void KeepMaxima(std::initializer_list<BoardScore> scores);
  void ClearMaximum(Leaderboard leaderboard);
  void SendScore(Leaderboard leaderboard, int score);
  static std::shared_ptr<platform::gameservices::IGameServices> Services();

  std::optional<std::vector<Achievement>> completedAchievements_;
  std::optional<std::vector<std::string>> completedParts_;
  std::vector<AchievementWrapper> achievementsDescriptions_;
  bool descriptionsSet_ = false;
  std::optional<int> storedCharacterScore_;
  std::optional<int> storedDeathScore_;
  std::optional<int> storedVictoryScore_;

  // Inline, so that all sources including this header share one record instead of each needing or
  // making its own definition.
  static inline platform::Ref<SocialManager> instance_;
  static inline SocialInterface activeInterface_ = SocialInterface::GooglePlay;
  static inline LoginState loginState_ = LoginState::Indetermined;
};

std::string_view ToString(SocialManager::Achievement value);
std::string_view ToString(SocialManager::Leaderboard value);
// An achievement by its name or its number (a number that names no value is
// read as that number); none for anything else.
std::optional<SocialManager::Achievement> ParseAchievement(std::string_view text);

}  // namespace kelvard
