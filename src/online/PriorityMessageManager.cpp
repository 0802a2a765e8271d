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
  ReadMessageIds.clear();
  ConsumedActionIds.clear();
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
