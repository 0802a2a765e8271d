/*
 * Applies the settings for a development run: a fresh test life, automatic adventures and a chosen
 * start scene. PrepareRun, InstallAdventureRun and StartInScene each do nothing outside a debug
 * build.
 */
#include "combat/DeveloperOptions.h"

#include "career/AdventureAutoPlay.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "career/Region.h"
#include "career/RegionId.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kelvard {

bool DeveloperOptions::Enabled() { return platform::Debug::isDebugBuild(); }

std::optional<std::string> DeveloperOptions::StartSceneProblem(const std::string& scene) {
  // Scene names are found regardless of case, as every resource is.
  const auto same = [&scene](std::string_view name) {
    // The form of std::equal with both ends also compares lengths, so a mere beginning of a
    // scene's name does not match.
    return std::equal(scene.begin(), scene.end(), name.begin(), name.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  if (same("Splash") || same("GameLoader")) {
    return "every run starts with Splash and GameLoader; name the scene to go to after them";
  }
  if (!platform::SceneManager::SceneExists(scene)) return "no such scene in the game's data";
  return std::nullopt;
}

void DeveloperOptions::PrepareRun() {
  if (!Enabled() || newLife == Gender::Undefined) return;
  const auto living = Player::GetCharacterData();
  // A living character is never replaced; the new life begins only when there is none or the last
  // one is dead.
  if (living && living->isAlive) return;
  auto character = std::make_shared<CharacterData>();
  PlayerController::SetTestCharacter(character);
  // Set after SetTestCharacter, so that the chosen gender and name stand over whatever that call
  // fills in.
  character->gender = newLife;
  if (newLife == Gender::Female) character->name = "Nilla the Test-Player";
  if (newLife == Gender::Female) character->SelectBasicEquipment();
  Player::SetNewCharacter(character);
  if (const auto playerData = Player::GetPlayerData()) playerData->playerState = PlayerData::State::Home;
  platform::Debug::Log("Began a new " + std::string(newLife == Gender::Female ? "female" : "male") + " life");
}

AdventureAutoPlay* DeveloperOptions::InstallAdventureRun() {
  if (!Enabled()) return nullptr;
  return AdventureAutoPlay::Install(startAdventure, autoChoose, lives);
}

bool DeveloperOptions::StartInScene() {
  // False means nothing was loaded, and the caller still has to choose where to go.
  if (!startScene || startScene->empty() || !Enabled()) return false;
  if (auto problem = StartSceneProblem(*startScene)) {
    platform::Debug::LogError("Not starting in scene " + *startScene + ": " + *problem);
    return false;
  }
  platform::Debug::Log("Starting in scene " + *startScene);
  // Set only once the name has passed the check, so a mistyped scene does not count as started.
  startedInScene_ = true;
  // A region is travelled to, so the career's region and the loading screen follow it.
  for (const RegionId region : {RegionId::Home, RegionId::RuinedVillage, RegionId::ForeignStronghold, RegionId::Thickwood}) {
    const std::string_view name = ToString(region);
    // A match loads through Region and returns at once; falling through to LoadScene as well would
    // load a second time.
    if (std::equal(startScene->begin(), startScene->end(), name.begin(), name.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
      Region::LoadRegion(region);
      return true;
    }
  }
  platform::SceneManager::LoadScene(*startScene);
  return true;
}

}  // namespace kelvard
