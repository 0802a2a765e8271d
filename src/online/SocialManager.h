#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// Achievements and leaderboards. The completed achievements and parts are
// kept locally and written into the saved game; nothing reaches a platform's
// game services, since this build has none.
class SocialManager : public platform::Component {
 public:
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
  static constexpr int kAchievementCount = 33;

  // The eleven style rewards that together complete Collector.
  static const std::array<std::string_view, 11>& collectorParts();

  static SocialManager* Instance() { return instance_.get(); }

  // Starts the game-services sign-in; there are no game services here.
  static void Login(bool silent);

  // A progress of 100 or more completes the achievement, once.
  static void ReportAchievement(Achievement achievement, double progress);
  static void ReportPartialAchievement(Achievement achievement, const std::string& partId);
  static void CheckDeathAchievements();
  static void ReportDeathScore(const std::string& bestCharacterName, const std::string& bestDeathName, int totalScore,
                               int characterScore, int deathScore);
  static void ReportWinScore(int winScore, int totalScore);
  static void ResetAchievements();
  // Copies the oldest format's plain settings into the current saved game.
  static void MigrateSaveManager();

  bool IsAchievementCompleted(Achievement achievement) const;
  void LoadCompletedV1();
  void LoadCompletedV2();
  void SaveCompleted();
  void SavePartials();

  const std::optional<std::vector<Achievement>>& completedAchievements() const { return completedAchievements_; }
  const std::optional<std::vector<std::string>>& completedParts() const { return completedParts_; }

  void Awake() override;
  void Start() override;

 private:
  void Complete(Achievement achievement);
  void LoadCompleted(const std::optional<std::string>& completedText, const std::optional<std::string>& partsText);

  std::optional<std::vector<Achievement>> completedAchievements_;
  std::optional<std::vector<std::string>> completedParts_;

  static inline platform::Ref<SocialManager> instance_;
};

std::string_view ToString(SocialManager::Achievement value);
// An achievement by its name or its number (a number that names no value is
// read as that number); none for anything else.
std::optional<SocialManager::Achievement> ParseAchievement(std::string_view text);

}  // namespace kelvard
