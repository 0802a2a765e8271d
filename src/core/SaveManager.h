#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/DateTimeText.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/json/Json.h"

namespace platform {
class CloudCredentials;
class ICloudDataset;
class ICloudSyncClient;
struct CloudClientConfig;
struct CloudError;
}  // namespace platform

namespace kelvard {

class GameSaveState;
namespace Varnel::Authentication {
class IAuthenticationProvider;
}

// The stores of the first cloud format; each keeps its records under its prefix.
enum class Datastore : int {
  None = 0,
  General = 1,
  PlayerData = 2,
  CharacterData = 3,
  CareerData = 4,
  Opponents = 5,
  Gamestate = 6,
  Stats = 7,
};

// The persistence hub: owns the current saved-game record, rebuilds it from
// the live objects on every save, stores its text when it changed, and
// mirrors it to the cloud dataset with the merge rules.
class SaveManager : public platform::Component {
 public:
  static constexpr const char* saveKey = "GameState";
  static constexpr const char* saveKeyLocal = "GameStateLocal";
  static constexpr const char* kDatasetName = "Game1";
  static constexpr const char* kIdentityKey = "CognityIdentityId";
  static constexpr const char* kLastSyncedKey = "LastSynced";
  // A remote save with this much more glory than the device's is newer.
  static constexpr int kGloryMargin = 25000;
  static constexpr std::array<const char*, 8> dataStorePrefixes{"",       "General", "Player", "Character",
                                                                "Career", "Oppponent", "State", "Stats"};

  using SyncClientFactory = std::function<std::shared_ptr<platform::ICloudSyncClient>(
      std::shared_ptr<platform::CloudCredentials>, const platform::CloudClientConfig&)>;
  using Clock = std::function<datetime::UtcTime()>;

  static platform::Event<> SyncSucceeded;
  static platform::Event<> SyncFailed;
  static platform::Event<> SyncConflicted;
  static platform::Event<> SyncDeleted;
  static platform::Event<> LoggedOut;
  static platform::Event<> SyncedToDifferentSaveInstance;
  static platform::Event<> IdentityChanged;

  // Cloud identity settings of the scene object; the settings "cloudIdentityPoolId"
  // and "cloudRegion" take precedence when set.
  std::string IdentityPoolId;
  std::string Region;

  static SaveManager* Instance();

  // Rebuilds the record from the live objects, stores it when its text
  // changed, and synchronises when asked. Never throws.
  static void Save(bool sync);
  // The same for a migration, which runs before the player counts as loaded:
  // true once the migrated record is in storage.
  static bool StoreMigratedRecord();
  // The current record, read from storage on first use; never null.
  static std::shared_ptr<GameSaveState> LocalSave();
  // Replaces the current record; null makes the next use read storage again.
  static void SetSaveGameTemp(std::shared_ptr<GameSaveState> record);
  // Unlocks, account-wide, every item the current character owns.
  static void PersistCharacterEquipment();

  // After a remote record was adopted no save runs until the live objects
  // have been read from it again, so an early save cannot undo the adoption.
  static bool IsAwaitingReload() { return awaitingReload_; }
  static void LiveObjectsReloaded() { awaitingReload_ = false; }

  // ---- the cloud identity and dataset ----
  static const std::string& IdentityId() { return _identityId; }
  static void SetIdentityId(const std::string& id);
  static bool IsAuthenticated();
  static std::shared_ptr<platform::CloudCredentials> Credentials();
  static std::shared_ptr<platform::ICloudSyncClient> SyncManager();
  // The dataset "Game1"; null while it cannot be opened.
  static std::shared_ptr<platform::ICloudDataset> GameData();
  // The dataset when it is open; never opens it.
  static std::shared_ptr<platform::ICloudDataset> GameDataIfOpen();

  // Starts a cloud synchronisation; only for a verified account.
  static void Sync();
  static bool IsSyncing() { return isSyncing_; }
  static void AddLoginProviderToCognito(const std::string& providerName, const std::string& accessToken);
  // The player's answers to a cloud save of another installation.
  static void OverwriteLocalSaveWithRemoteData();
  static void OverwriteRemoteSaveWithLocalData();
  static void Logout(bool wipeSyncedData, bool wideLocalData);
  static std::optional<datetime::UtcTime> GetLastSynced();
  static void DestroySaves();
  // Whether the remote save counts as the newer one, by the two saves' lifetime statistics.
  static bool IsRemoteNewer(const GameSaveState& remote, const GameSaveState& local);

  // ---- the first cloud format ----
  static std::string Key(Datastore store, const std::string& key);
  static bool HasKey(Datastore store, const std::string& key);
  // The record's text; none without dataset or record.
  static std::optional<std::string> GetString(Datastore store, const std::string& key);
  // A record of the first cloud format, or none (logged when it does not parse).
  template <class T>
  static std::optional<T> GetSerializable(const std::string& key) {
    return GetSerializable<T>(Datastore::None, key);
  }
  template <class T>
  static std::optional<T> GetSerializable(Datastore store, const std::string& key);
  static bool HasSyncV1Save();
  // True when the cloud dataset holds a live current-format record.
  static bool HasSyncV2Save();
  static void ClearOldSave();

  // The save system's error lines, written in every build.
  static void LogError(const std::string& what);

  // The text last stored or adopted; none before the first read and after a
  // stored value was found unusable.
  static const std::optional<std::string>& saveGameJsonTemp() { return saveGameJsonTemp_; }

  // ---- seams of the tests and of other services ----
  // Makes the dataset-sync client; the embedded default keeps the service's
  // side in a folder. Null restores the default.
  static void SetSyncClientFactory(SyncClientFactory factory);
  // The UTC clock of the synchronisation's timing. Null restores the system clock.
  static void SetClock(Clock clock);
  // Forgets the cloud client and the synchronisation state (a new run, tests).
  static void ResetCloud();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  // Lets go of the cloud client, and makes no new one: its destructor ends its
  // work and joins its threads while the crypto library they use is still there.
  void OnApplicationQuit() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static bool StoreRecord(bool sync, bool migrating);
  static void FillRecord(GameSaveState& record);
  static std::shared_ptr<GameSaveState> ReadCurrentRecord();
  static std::optional<std::string> ReadStoredText(bool& fromEncryptedStore);
  static void KeepCorruptCopy(const std::string& key, const std::string& bytes);
  static bool StoreText(const std::string& text);
  static void Adopt(const std::string& text, std::shared_ptr<GameSaveState> record);
  static void PutRemote(const std::string& text);

  static std::string ConfiguredPoolId();
  static std::string ConfiguredRegion();
  static datetime::UtcTime Now();
  static void OpenDataset();
  static void HandleSyncSuccess();
  static void HandleSyncFailure(const platform::CloudError& error);
  static void HandleIdentityAnswer(const std::string& providerName, const std::string& identityId,
                                   const std::optional<std::string>& error);
  static void OnProviderDeAuthorized(const std::string& providerName);

  static inline platform::Ref<SaveManager> _instance;
  static inline std::string _identityId;
  static inline bool isSyncing_ = false;
  static inline bool awaitingReload_ = false;
  static inline std::optional<std::string> saveGameJsonTemp_;
  static inline std::shared_ptr<GameSaveState> _saveGameTemp;

  static inline std::optional<datetime::UtcTime> _lastSynced;
  static inline datetime::UtcTime _lastSyncAttempt = datetime::UtcTime{};
  static inline std::shared_ptr<platform::CloudCredentials> _credentials;
  static inline std::shared_ptr<platform::ICloudSyncClient> _syncManager;
  static inline std::shared_ptr<platform::ICloudDataset> _dataset;
  static inline bool noPoolLogged_ = false;
  static inline bool cloudClosedForQuit_ = false;
  static inline SyncClientFactory syncClientFactory_;
  static inline Clock clock_;

  platform::EventSubscription<const std::string&, const std::string&> tokenAcquired_;
  platform::EventSubscription<Varnel::Authentication::IAuthenticationProvider&> deAuthorized_;
};

template <class T>
std::optional<T> SaveManager::GetSerializable(Datastore store, const std::string& key) {
  const auto text = GetString(store, key);
  if (!text || text->empty()) return std::nullopt;
  try {
    return platform::json::Parse(*text).template get<T>();
  } catch (const std::exception& e) {
    LogError(std::string("GetSerializable exception ") + e.what());
    return std::nullopt;
  }
}

}  // namespace kelvard
