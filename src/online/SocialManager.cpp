#include "online/SocialManager.h"

#include <algorithm>

#include "core/CareerData.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/storage/PlayerSettings.h"
#include "rules/Glory.h"

namespace kelvard {

KELVARD_COMPONENT(SocialManager);

namespace {

constexpr std::array<std::string_view, 34> kNames{"Undefined", "Mortality", "LearnToFly", "VictimOfStagPeak", "SmoteHisRuin", "Spartan", "Survivor", "FamilyMan", "TheLegend", "HomeBoy", "SantaClaus", "TribalKing", "BrotherInLaw", "LadiesMan", "SeeMiklagardAndDie", "Adulthood", "Mastery", "StuffOfLegends", "Collector", "FlamingPassion", "ForAFewSilverCoins", "Vainglorious", "EternalTournamentVeteran", "EternalTournamentChampion", "BrotherSlayer", "RuneSinger", "Hoarder", "WhatDidYouDoThatFor", "Hunter", "HuntedBear", "Thickwood", "RuinedVillage", "ForeignStronghold", "LynxBanner"};

void DebugLine(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(line);
}

}  // namespace

std::string_view ToString(SocialManager::Achievement value) {
  const int i = static_cast<int>(value);
  if (i < 0 || i >= static_cast<int>(kNames.size())) return "Unknown";
  return kNames[static_cast<std::size_t>(i)];
}

std::optional<SocialManager::Achievement> ParseAchievement(std::string_view text) {
  const std::string trimmed = text::Trim(text);
  if (const auto number = text::ParseInt(trimmed)) return static_cast<SocialManager::Achievement>(*number);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == trimmed) return static_cast<SocialManager::Achievement>(i);
  }
  return std::nullopt;
}

const std::array<std::string_view, 11>& SocialManager::collectorParts() {
  static constexpr std::array<std::string_view, 11> kParts{
      "First Blood", "Not Breaking a Sweat", "Quick Finish", "High Drama", "Unwounded", "Versatility",
      "A Good Bashing", "Aggression", "Accuracy", "Untouched", "A Mighty Blow"};
  return kParts;
}

void SocialManager::Awake() { instance_ = platform::Ref<SocialManager>(*this); }

void SocialManager::Start() {
  if (!completedAchievements_) LoadCompletedV1();
}

void SocialManager::Login(bool /*silent*/) {}

bool SocialManager::IsAchievementCompleted(Achievement achievement) const {
  return completedAchievements_ && std::find(completedAchievements_->begin(), completedAchievements_->end(),
                                             achievement) != completedAchievements_->end();
}

void SocialManager::Complete(Achievement achievement) {
  if (!completedAchievements_) LoadCompletedV1();
  if (achievement == Achievement::Undefined || IsAchievementCompleted(achievement)) return;
  completedAchievements_->push_back(achievement);
  SaveCompleted();
}

void SocialManager::ReportAchievement(Achievement achievement, double progress) {
  SocialManager* manager = Instance();
  if (!manager || achievement == Achievement::Undefined) return;
  if (progress >= 100.0 && !manager->IsAchievementCompleted(achievement)) manager->Complete(achievement);
}

void SocialManager::ReportPartialAchievement(Achievement achievement, const std::string& partId) {
  SocialManager* manager = Instance();
  if (!manager || achievement == Achievement::Undefined || !manager->completedParts_) return;
  auto& parts = *manager->completedParts_;
  if (std::find(parts.begin(), parts.end(), partId) == parts.end()) {
    parts.push_back(partId);
    manager->SavePartials();
  }
  if (achievement != Achievement::Collector) {
    DebugLine("Part " + partId + " added for " + std::string(ToString(achievement)));
    return;
  }
  const bool all = std::all_of(collectorParts().begin(), collectorParts().end(), [&](std::string_view needed) {
    return std::find(parts.begin(), parts.end(), needed) != parts.end();
  });
  if (all) {
    ReportAchievement(Achievement::Collector, 100.0);
    DebugLine("Part " + partId + " added for " + std::string(ToString(achievement)) + ", achievement completed.");
  } else {
    DebugLine("Part " + partId + " added for " + std::string(ToString(achievement)));
  }
}

void SocialManager::CheckDeathAchievements() {
  const auto career = Player::GetCareerData();
  if (!Instance() || !career) return;
  if (Player::HasMemory("TRIBAL_KING")) ReportAchievement(Achievement::TribalKing, 100.0);
  if (Player::HasMemory("MIKLAGARD")) ReportAchievement(Achievement::SeeMiklagardAndDie, 100.0);
  // The motivation behind the last choice needs the adventure content, which
  // names no choice yet; that check is skipped as for a missing choice.
  if (career->money >= 1000) ReportAchievement(Achievement::Hoarder, 100.0);
  ReportAchievement(Achievement::Mortality, 100.0);
  const auto* player = Player::Instance();
  const int deaths = player && player->totalStats ? player->totalStats->deaths : 0;
  ReportAchievement(Achievement::Spartan, deaths / 3.0);
  if (Player::HasTag(Adventure::Tag::Married)) ReportAchievement(Achievement::FamilyMan, 100.0);
  if (Glory::GetGloryLevel(career->glory) >= 6) ReportAchievement(Achievement::TheLegend, 100.0);
  if (platform::SceneManager::GetActiveScene().name == "Arena-Hillfort") {
    ReportAchievement(Achievement::VictimOfStagPeak, 100.0);
  }
}

void SocialManager::ReportDeathScore(const std::string& /*bestCharacterName*/, const std::string& /*bestDeathName*/,
                                     int /*totalScore*/, int /*characterScore*/, int /*deathScore*/) {}

void SocialManager::ReportWinScore(int /*winScore*/, int /*totalScore*/) {}

void SocialManager::ResetAchievements() {
  SocialManager* manager = Instance();
  if (!manager) return;
  if (manager->completedAchievements_) manager->completedAchievements_->clear();
  if (manager->completedParts_) manager->completedParts_->clear();
}

void SocialManager::MigrateSaveManager() {
  const auto save = SaveManager::LocalSave();
  save->completedAchievements = platform::PlayerSettings::GetString("completedAchievements", "");
  save->completedAchievementParts = platform::PlayerSettings::GetString("completedAchievementsParts", "");
}

void SocialManager::LoadCompleted(const std::optional<std::string>& completedText,
                                  const std::optional<std::string>& partsText) {
  completedAchievements_.emplace();
  completedParts_.emplace();
  DebugLine("Loading completed achievements from " + completedText.value_or(""));
  if (completedText) {
    for (const auto& entry : text::Split(*completedText, ";", /*dropEmpty=*/true)) {
      const auto achievement = ParseAchievement(entry);
      if (achievement && !IsAchievementCompleted(*achievement)) completedAchievements_->push_back(*achievement);
    }
    SaveCompleted();
  }
  if (partsText) {
    for (auto& part : text::Split(*partsText, ";", /*dropEmpty=*/true)) completedParts_->push_back(std::move(part));
  }
}

void SocialManager::LoadCompletedV2() {
  const auto save = SaveManager::LocalSave();
  LoadCompleted(save->completedAchievements, save->completedAchievementParts);
}

void SocialManager::LoadCompletedV1() {
  const auto parts = SaveManager::GetString(Datastore::PlayerData, "completedAchievementsParts");
  LoadCompleted(SaveManager::GetString(Datastore::PlayerData, "completedAchievements"), parts);
  // The parts move into the current record too, or the next load would find none.
  if (parts) SavePartials();
}

void SocialManager::SaveCompleted() {
  std::vector<std::string> numbers;
  if (completedAchievements_) {
    for (Achievement a : *completedAchievements_) numbers.push_back(std::to_string(static_cast<int>(a)));
  }
  const std::string textValue = text::Join(numbers, ";");
  DebugLine("Saving completed achievements as " + textValue);
  SaveManager::LocalSave()->completedAchievements = textValue;
}

void SocialManager::SavePartials() {
  SaveManager::LocalSave()->completedAchievementParts = completedParts_ ? text::Join(*completedParts_, ";") : "";
}

}  // namespace kelvard
