#include "core/SaveManager.h"

#include <chrono>
#include <ctime>
#include <exception>

#include "career/GenericOpponent.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "online/Authenticator.h"
#include "online/PriorityMessageManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/os/OS.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(SaveManager);

platform::Event<> SaveManager::SyncSucceeded;
platform::Event<> SaveManager::SyncFailed;
platform::Event<> SaveManager::SyncConflicted;
platform::Event<> SaveManager::SyncDeleted;
platform::Event<> SaveManager::LoggedOut;
platform::Event<> SaveManager::SyncedToDifferentSaveInstance;
platform::Event<> SaveManager::IdentityChanged;

namespace {

constexpr const char* kIdentityKey = "CognityIdentityId";

void DebugLine(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(line);
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
  return buffer;
}

}  // namespace

SaveManager* SaveManager::Instance() { return _instance.get(); }

void SaveManager::LogError(const std::string& what) { platform::Debug::LogError("[SaveManager] " + what); }

void SaveManager::Awake() {
  _instance = platform::Ref<SaveManager>(*this);
  _identityId = platform::PlayerSettings::GetString(kIdentityKey, "");
}

void SaveManager::OnEnable() { _instance = platform::Ref<SaveManager>(*this); }

void SaveManager::OnDisable() {
  platform::PlayerSettings::Save();
  Save(true);
}

void SaveManager::OnApplicationPause(bool paused) {
  if (!paused) return;
  Save(false);
  platform::PlayerSettings::Save();
}

void SaveManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("IdentityPoolId", IdentityPoolId);
  fields.Get("Region", Region);
}

// ---- the current record ---------------------------------------------------------

std::shared_ptr<GameSaveState> SaveManager::LocalSave() {
  if (!_saveGameTemp) _saveGameTemp = ReadCurrentRecord();
  return _saveGameTemp;
}

void SaveManager::SetSaveGameTemp(std::shared_ptr<GameSaveState> record) {
  if (record) {
    DebugLine("[SaveManager] set SaveGameTemp with guid: " + record->guid +
              " totalGlory: " + std::to_string(record->TotalGlory()));
  } else {
    DebugLine("[SaveManager] Setting SaveGameTemp to null");
  }
  _saveGameTemp = std::move(record);
}

void SaveManager::KeepCorruptCopy(const std::string& key, const std::string& bytes) {
  const std::filesystem::path folder = platform::Paths::DataDir();
  std::filesystem::path backup = folder / (key + ".corrupt-" + UtcStamp() + ".bak");
  // Two bad reads within a second must not overwrite the first copy.
  for (int n = 1; std::filesystem::exists(backup); ++n) {
    backup = folder / (key + ".corrupt-" + UtcStamp() + "-" + std::to_string(n) + ".bak");
  }
  std::string error;
  if (platform::WriteFileAtomic(backup, bytes, &error)) {
    LogError("Corrupt data: the stored " + key + " was kept in " + backup.string());
  } else {
    LogError("Corrupt data: could not keep the stored " + key + " in " + backup.string() + ": " + error);
  }
}

std::optional<std::string> SaveManager::ReadStoredText(bool& fromEncryptedStore) {
  fromEncryptedStore = false;
  const auto raw = platform::EncryptedSettings::GetRaw(saveKeyLocal);
  if (raw && !platform::EncryptedSettings::Verify(saveKeyLocal)) {
    LogError("Corrupt data");
    KeepCorruptCopy(saveKeyLocal, *raw);
    return std::nullopt;
  }
  std::string text = raw ? platform::EncryptedSettings::GetString(saveKeyLocal, "") : std::string();
  if (text.empty()) {
    DebugLine("[SaveManager] Reading the saved game from the plain settings store");
    return platform::PlayerSettings::GetString(saveKey, "");
  }
  DebugLine("[SaveManager] Reading the saved game from the encrypted settings store");
  fromEncryptedStore = true;
  return text;
}

std::shared_ptr<GameSaveState> SaveManager::ReadCurrentRecord() {
  bool fromEncryptedStore = false;
  saveGameJsonTemp_ = ReadStoredText(fromEncryptedStore);
  if (saveGameJsonTemp_ && !saveGameJsonTemp_->empty()) {
    try {
      auto record = GameSaveState::FromJson(*saveGameJsonTemp_);
      DebugLine("[SaveManager] get saved SaveGameTemp with guid: " + record->guid +
                " totalGlory: " + std::to_string(record->TotalGlory()));
      return record;
    } catch (const std::exception& e) {
      // Verified but not a saved game: keep what was stored and start afresh.
      LogError("Corrupt data");
      LogError(std::string("The saved game does not parse: ") + e.what());
      const auto raw = fromEncryptedStore ? platform::EncryptedSettings::GetRaw(saveKeyLocal) : std::nullopt;
      KeepCorruptCopy(fromEncryptedStore ? saveKeyLocal : saveKey, raw ? *raw : *saveGameJsonTemp_);
      saveGameJsonTemp_.reset();
    }
  }
  DebugLine("[SaveManager] Create new GameSaveState");
  return std::make_shared<GameSaveState>();
}

// ---- saving ------------------------------------------------------------------------

void SaveManager::PersistCharacterEquipment() {
  const auto character = Player::GetCharacterData();
  if (!character) return;
  for (const auto& itemId : character->equipment) {
    if (!EquipmentPersistentData::IsUnlocked(itemId)) EquipmentPersistentData::Unlock(itemId);
  }
}

void SaveManager::FillRecord(GameSaveState& record) {
  Player* player = Player::Instance();
  PlayerController* controller = player ? player->controller.get() : nullptr;

  if (controller && controller->careerData) {
    controller->careerData->GetSerializable();
    record.careerData = controller->careerData;
  } else {
    record.careerData = std::make_shared<CareerData>();
  }
  record.characterData = controller && controller->characterData ? controller->characterData
                                                                  : std::make_shared<CharacterData>();
  record.playerData = player && player->playerData ? player->playerData : std::make_shared<PlayerData>();
  if (player) {
    // The facade and the record share one statistics object.
    if (!player->totalStats) player->totalStats = std::make_shared<TotalStats>();
    record.totalStats = player->totalStats;
  }
  record.unlocks = UnlockedItemsContainer{UnlockManager::Unlocks()};
  record.persistentEquipment = PersistentEquipmentContainer{EquipmentPersistentData::GetUnlocks()};
  if (PriorityMessageManager* messages = PriorityMessageManager::Instance()) {
    record.consumedMessageActions = PriorityMessageConsumedContainer{messages->ConsumedActionIds};
    record.readMessages = PriorityMessageReadContainer{messages->ReadMessageIds};
  }
  record.lastDevice = platform::OS::DeviceModel();
  const auto opponents = GenericOpponent::GetData();
  record.opponents = opponents ? *opponents : OpponentContainerList{};
  record.versionInfo = GameVersion::VersionInfo();
}

void SaveManager::SaveUnguarded(bool sync) {
  Player* player = Player::Instance();
  if (!player || !player->IsLoaded()) {
    DebugLine("[SaveManager] Skip Save because player is not loaded");
    return;
  }
  auto record = LocalSave();
  if (player->totalStats && record->totalStats && player->totalStats->totalGlory < record->totalStats->totalGlory &&
      GameVersion::ShouldDebug()) {
    platform::Debug::LogWarning("[SaveManager] Overwriting " + std::to_string(record->totalStats->totalGlory) +
                                " Glory with " + std::to_string(player->totalStats->totalGlory));
  }
  PersistCharacterEquipment();
  FillRecord(*record);
  if (record->characterData->id == 0) record->characterData->id = record->totalStats->gamesStarted;
  if (sync && record->guid.empty()) {
    record->guid = platform::NewGuid();
    DebugLine("[SaveManager] Generated new guid: " + record->guid);
  }

  const std::string text = record->ToJson();
  const bool changed = !saveGameJsonTemp_ || *saveGameJsonTemp_ != text;
  if (changed) {
    saveGameJsonTemp_ = text;
    if (!platform::EncryptedSettings::SetString(saveKeyLocal, text)) LogError("The saved game could not be stored");
    platform::PlayerSettings::Save();
    if (sync) {
      // The stored text carries the count before this save; the next changed save stores it.
      ++record->totalStats->saveCount;
      Sync();
    }
  } else if (sync) {
    Sync();
  }
  // The cloud dataset's local copy is written here once a dataset exists.
}

void SaveManager::Save(bool sync) {
  try {
    SaveUnguarded(sync);
  } catch (const std::exception& e) {
    LogError(std::string("Save failed: ") + e.what());
  }
}

// ---- the cloud half --------------------------------------------------------------------

void SaveManager::Sync() {
  if (!Varnel::Authentication::Authenticator::IsVerified()) return;
  // A verified account needs the cloud dataset client, which this build does not have yet.
}

bool SaveManager::HasSyncV2Save() { return false; }

void SaveManager::OverwriteLocalSaveWithRemoteData() {}

void SaveManager::OverwriteRemoteSaveWithLocalData() {}

std::optional<std::string> SaveManager::GetCloudRecordText(const std::string& /*key*/) { return std::nullopt; }

}  // namespace kelvard
