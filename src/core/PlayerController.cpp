#include "core/PlayerController.h"

#include <algorithm>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "rules/Aging.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(PlayerController);

platform::Event<> PlayerController::OnInitialized;

namespace {

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

std::shared_ptr<TotalStats> LiveTotalStats() {
  Player* player = Player::Instance();
  if (!player) return nullptr;
  if (!player->totalStats) player->totalStats = std::make_shared<TotalStats>();
  return player->totalStats;
}

// Single precision as the game has always multiplied, then to the nearest
// whole number, ties to the even one.
int ApplyFactor(int amount, float strength) {
  return platform::math::RoundToInt(static_cast<float>(amount) * (1.0f + strength));
}

}  // namespace

void PlayerController::Awake() {
  instance_ = platform::Ref<PlayerController>(*this);
  if (Player* player = Player::Instance()) player->controller = platform::Ref<PlayerController>(*this);
}

void PlayerController::Start() {
  if (!careerData) careerData = std::make_shared<CareerData>();
}

void PlayerController::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("cursorEmission", cursorEmission);
}

void PlayerController::AddMoney(int amount, bool applyFactors) {
  if (applyFactors && characterData) {
    const float strength =
        Perk::GetMaximumEffectStrength(Perk::EffectType::Money, characterData->perks) +
        Perk::GetMaximumEffectStrength(Perk::EffectType::Money, characterData->homeUpgrades);
    amount = ApplyFactor(amount, strength);
  }
  if (amount > 0 && careerData) careerData->money += amount;
}

void PlayerController::AddGlory(int amount, bool applyAllGloryModifiers) {
  if (applyAllGloryModifiers && characterData) {
    amount = ApplyFactor(amount, Perk::GetMaximumEffectStrength(Perk::EffectType::AllGlory, *characterData));
  }
  if (amount <= 0) return;
  if (careerData) {
    careerData->AddGlory(amount);
    careerData->experience += amount;
  }
  if (auto stats = LiveTotalStats()) stats->totalGlory += amount;
}

void PlayerController::AddExperience(int amount) {
  if (amount > 0 && careerData) careerData->experience += amount;
}

bool PlayerController::PaySilver(int amount) {
  if (amount < 0) {
    if (DebugBuild()) {
      platform::Debug::LogWarning("Trying to pay negative amount. Transaction approved, but no money deducted");
    }
    return true;
  }
  if (!careerData || careerData->money < amount) {
    if (DebugBuild()) platform::Debug::LogError("Buying stuff with Silver player can't afford!");
    return false;
  }
  careerData->money -= amount;
  // The payment sound plays here once the sound effects exist.
  if (auto stats = LiveTotalStats()) stats->moneySpent += amount;
  return true;
}

bool PlayerController::PayEpic(int amount) {
  if (amount < 0) {
    if (DebugBuild()) {
      platform::Debug::LogWarning(
          "Trying to use negative amount of epic points. Transaction approved, but no points deducted");
    }
    return true;
  }
  const auto playerData = Player::GetPlayerData();
  if (!playerData || playerData->epicPoints < amount) {
    if (DebugBuild()) platform::Debug::LogError("Buying stuff with Epic Points player can't afford!");
    return false;
  }
  playerData->epicPoints -= amount;
  if (auto stats = LiveTotalStats()) stats->epicPointsSpent += amount;
  SaveManager::Save(false);
  return true;
}

void PlayerController::AddEpic(int amount) {
  if (amount < 0) {
    if (DebugBuild()) platform::Debug::LogWarning("Trying to add negative Epic Points!");
    return;
  }
  if (const auto playerData = Player::GetPlayerData()) playerData->epicPoints += amount;
  SaveManager::Save(false);
}

void PlayerController::AddEquipment(const std::string& itemId) {
  if (!characterData) return;
  auto& owned = characterData->equipment;
  if (std::find(owned.begin(), owned.end(), itemId) != owned.end()) return;
  owned.push_back(itemId);
  SaveManager::Save(false);
}

void PlayerController::AddMemory(const std::string& memory) {
  if (text::Trim(memory).empty() || !careerData) return;
  auto& memories = careerData->memories;
  if (std::find(memories.begin(), memories.end(), memory) == memories.end()) {
    if (memory == "HUNTED_ANY") SocialManager::ReportAchievement(SocialManager::Achievement::Hunter, 100.0);
    if (memory == "HUNTED_BEAR") SocialManager::ReportAchievement(SocialManager::Achievement::HuntedBear, 100.0);
  }
  memories.push_back(memory);
}

void PlayerController::ResetAging() {
  if (!careerData || !characterData) return;
  careerData->ageAdjustment -= Aging::GetAgingPoints(*careerData, *characterData);
  characterData->aging = 0;
}

void PlayerController::AddTag(Adventure::Tag tag) {
  if (tag == Adventure::Tag::Nothing || !careerData) return;
  careerData->tags.push_back(tag);
}

void PlayerController::AddChoice(int choiceId) {
  if (choiceId <= 0 || !careerData) return;
  if (DebugBuild()) platform::Debug::Log("Added choice " + std::to_string(choiceId));
  careerData->choices.push_back(choiceId);
}

void PlayerController::AddAdventure(int adventureId) {
  platform::Debug::Log("Add adventure " + std::to_string(adventureId));
  if (adventureId <= 0 || !careerData) return;
  auto& adventures = careerData->adventures;
  if (std::find(adventures.begin(), adventures.end(), adventureId) == adventures.end()) adventures.push_back(adventureId);
}

}  // namespace kelvard
