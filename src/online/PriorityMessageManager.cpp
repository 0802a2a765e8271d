#include "online/PriorityMessageManager.h"

#include "core/GameSaveState.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

void PriorityMessageManager::InitSyncV2() {
  const auto save = SaveManager::LocalSave();
  ReadMessageIds = save->readMessages.read;
  ConsumedActionIds = save->consumedMessageActions.consumed;
}

void PriorityMessageManager::InitSyncV1() {
  const auto read = [](const char* key) {
    const auto text = SaveManager::GetString(Datastore::General, key);
    return text ? text::Split(*text, ",", /*dropEmpty=*/true) : std::vector<std::string>{};
  };
  ReadMessageIds = read("readPriorityMessages");
  ConsumedActionIds = read("consumedActions");
}

void PriorityMessageManager::MigrateSaveManager() {
  using platform::PlayerSettings;
  if (!PlayerSettings::HasKey("readPriorityMessages")) return;
  const auto save = SaveManager::LocalSave();
  save->readMessages.read = text::Split(PlayerSettings::GetString("readPriorityMessages"), ",", /*dropEmpty=*/true);
  save->consumedMessageActions.consumed =
      text::Split(PlayerSettings::GetString("consumedActions"), ",", /*dropEmpty=*/true);
}

}  // namespace kelvard
