/*
 * Holds the adventure in progress and moves it to and from the saved player data. StartAdventure
 * sets the current entry point id that SaveState later writes, and LoadFromSave puts a saved id
 * and region back before it reports its error code.
 */
#include "career/AdventureManager.h"

#include "career/AdventureScreen.h"
#include "career/ArenaSceneChooser.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "platform/engine/Log.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

platform::Event<AdventureManager::State> AdventureManager::StateChanged;

void AdventureManager::Awake() {
  // The first overlay to wake is kept; a later one does not replace it while the reference is set.
  if (!instance_) instance_ = platform::Ref<AdventureManager>(*this);
}

void AdventureManager::StartAdventure(int entryPointId, std::shared_ptr<AdventureScreen> screen) {
  currentEntryPointId = entryPointId;
  screen_ = std::move(screen);
  // Lines left from an earlier adventure must go, because SetMessage only appends.
  message_.clear();
  SetEnabled(true);
}

void AdventureManager::SetMessage(const std::string& text) {
  // The line break goes only between lines: "A" and then "B" give two lines, with no blank one in
  // front.
  message_ = message_.empty() ? text : message_ + "\n" + text;
}

void AdventureManager::SaveState(PlayerData::State state) {
  const auto playerData = Player::GetPlayerData();
  if (!playerData) return;
  playerData->playerState = state;
  // A funeral changes the state alone; the last adventure id and screen stay as they were saved.
  if (state == PlayerData::State::Funeral) return;
  playerData->lastAdventureId = currentEntryPointId;
  // No screen can be open without adventure content.
  playerData->lastScreen = PlayerData::kNoScreen;
}

void AdventureManager::SetLastChoice(int choiceId) {
  // 0 or less names no choice; any other is looked up in the adventure
  // content, which holds none yet.
  if (choiceId <= 0) return;
}

std::string AdventureManager::GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey) {
  return ArenaSceneChooser::GetCombatScene(tags, randomKey);
}

std::optional<std::string> AdventureManager::LoadFromSave(int adventureId, int screenId, int choiceId) {
  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Loading AdventureManager from save with " + std::to_string(adventureId) + "-" +
                         std::to_string(screenId) + "-" + std::to_string(choiceId));
  }
  // An id of 0 or less keeps the current entry point.
  if (adventureId > 0) currentEntryPointId = adventureId;
  if (const auto career = Player::GetCareerData()) Region::current = career->lastRegion;

  const auto playerData = Player::GetPlayerData();
  const PlayerData::State state = playerData ? playerData->playerState : PlayerData::State::GameOver;
  platform::Debug::LogError("Unknown player state " + std::string(ToString(state)));
  // The code ends in the state's numeric value, so a state with value 3 gives "101-3". Without
  // player data the state counts as GameOver.
  const std::string code = "101-" + std::to_string(static_cast<int>(state));

  platform::PlayerSettings::SetInt("ExitGracefully", 0);
  return code;
}

}  // namespace kelvard
