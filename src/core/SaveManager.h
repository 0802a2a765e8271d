#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/json/Json.h"

namespace kelvard {

class GameSaveState;

// The persistence hub: owns the current saved-game record, rebuilds it from
// the live objects on every save and stores its text when it changed.
class SaveManager : public platform::Component {
 public:
  static constexpr const char* saveKey = "GameState";
  static constexpr const char* saveKeyLocal = "GameStateLocal";

  static platform::Event<> SyncSucceeded;
  static platform::Event<> SyncFailed;
  static platform::Event<> SyncConflicted;
  static platform::Event<> SyncDeleted;
  static platform::Event<> LoggedOut;
  static platform::Event<> SyncedToDifferentSaveInstance;
  static platform::Event<> IdentityChanged;

  // Cloud identity settings, set on the scene object.
  std::string IdentityPoolId;
  std::string Region;

  static SaveManager* Instance();

  // Rebuilds the record from the live objects, stores it when its text
  // changed, and synchronises when asked. Never throws.
  static void Save(bool sync);
  // The current record, read from storage on first use; never null.
  static std::shared_ptr<GameSaveState> LocalSave();
  // Replaces the current record; null makes the next use read storage again.
  static void SetSaveGameTemp(std::shared_ptr<GameSaveState> record);
  // Unlocks, account-wide, every item the current character owns.
  static void PersistCharacterEquipment();

  // Starts a cloud synchronisation; only for a verified account.
  static void Sync();
  static bool IsSyncing() { return isSyncing_; }
  // The player's answers to a cloud save of another installation; both need
  // the cloud dataset and do nothing without it.
  static void OverwriteLocalSaveWithRemoteData();
  static void OverwriteRemoteSaveWithLocalData();
  // True when the cloud dataset holds a live current-format record.
  static bool HasSyncV2Save();
  static const std::string& IdentityId() { return _identityId; }

  // The save system's error lines, written in every build.
  static void LogError(const std::string& what);

  // A record of the older per-object cloud format, or none (logged when it
  // does not parse).
  template <class T>
  static std::optional<T> GetSerializable(const std::string& key);

  // The text last stored or adopted; none before the first read and after a
  // stored value was found unusable.
  static const std::optional<std::string>& saveGameJsonTemp() { return saveGameJsonTemp_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static void SaveUnguarded(bool sync);
  static void FillRecord(GameSaveState& record);
  static std::shared_ptr<GameSaveState> ReadCurrentRecord();
  static std::optional<std::string> ReadStoredText(bool& fromEncryptedStore);
  static void KeepCorruptCopy(const std::string& key, const std::string& bytes);
  static std::optional<std::string> GetCloudRecordText(const std::string& key);

  static inline platform::Ref<SaveManager> _instance;
  static inline std::string _identityId;
  static inline bool isSyncing_ = false;
  static inline std::optional<std::string> saveGameJsonTemp_;
  static inline std::shared_ptr<GameSaveState> _saveGameTemp;
};

template <class T>
std::optional<T> SaveManager::GetSerializable(const std::string& key) {
  const auto text = GetCloudRecordText(key);
  if (!text || text->empty()) return std::nullopt;
  try {
    return platform::json::Parse(*text).template get<T>();
  } catch (const std::exception& e) {
    LogError("GetSerializable " + key + " failed: " + e.what());
    return std::nullopt;
  }
}

}  // namespace kelvard
