#include "online/Store.h"

#include <string>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "platform/engine/Log.h"
#include "platform/os/Dispatcher.h"

namespace kelvard {

void Store::Open(StoreInstanceManager::Page /*page*/, const std::string& context) {
  const auto playerData = Player::GetPlayerData();
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  const bool living = character && career && character->isAlive;
  GameStats::Log("store_open", {{"context", context},
                                {"current_epic", std::to_string(playerData ? playerData->epicPoints : 0)},
                                {"current_silver", living ? std::to_string(career->money) : "0"},
                                {"level_player", living ? std::to_string(character->level) : "0"}});
  if (isOpen_) return;
  isOpen_ = true;
  platform::Debug::Log("The store has no screen yet; it closes again.");
  // The dispatcher runs what is queued during a frame on the next one.
  platform::MainThreadDispatcher::Enqueue([] {
    OnExitStore.Raise();
    isOpen_ = false;
  });
}

}  // namespace kelvard
