/*
 * Keeps the saved game on this device and matches it with a copy in a cloud dataset. A save fills
 * the shared GameSaveState from the live game, turns it into text and stores it when it differs
 * from the last stored text. Credentials, client and dataset are created in that order on first
 * use, and all stay null when the cloud is off. After a sync, HandleSyncSuccess compares both
 * texts and adopts the remote one, uploads the local one or leaves the choice to listeners.
 * Service answers are queued for the main thread, where the static state shared by these methods
 * is changed.
 */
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
#include "online/DeveloperAuthenticatedCredentials.h"
#include "online/IAuthenticationProvider.h"
#include "online/PriorityMessageManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/OS.h"
#include "platform/os/Paths.h"
#include "platform/services/cloud/ICloudSyncClient.h"
#include "platform/services/cloud/LocalCloudSyncClient.h"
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

using Varnel::Authentication::Authenticator;

// A running synchronisation blocks a new one for a minute, and is forgotten
// when it has not answered after 1.1 minutes.
constexpr std::chrono::seconds kSyncRetryAfter{60};
constexpr std::chrono::seconds kSyncTimeOut{66};
constexpr std::chrono::hours kPreemptiveExpiry{24 * 7};
constexpr std::chrono::seconds kRequestTimeout{20};
// A failure this early in the run comes from the start-up itself: no token refresh then.
constexpr float kNoTokenRefreshBeforeSeconds = 3.0f;

void DebugLine(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(line);
}


const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// A save counts as played once its lives show a death or two victories.
bool IsPlayed(const GameSaveState& save) {
  return save.totalStats && (save.totalStats->deaths > 0 || save.totalStats->victories >= 2);
}

// Runs on the main thread, and only while the dataset that reported is still the one in use.
void OnMainThread(std::weak_ptr<platform::ICloudDataset> from, std::function<void()> action) {
  // The weak pointer keeps a dropped dataset from living on in the queue. An answer that arrives
  // after a log-out or reset finds another dataset, or none, in use and is discarded.
  platform::MainThreadDispatcher::Enqueue([from = std::move(from), action = std::move(action)] {
    const auto dataset = from.lock();
    if (dataset && dataset == SaveManager::GameDataIfOpen()) action();
  });
}

std::shared_ptr<DeveloperAuthenticatedCredentials> AsDeveloperCredentials(
    const std::shared_ptr<platform::CloudCredentials>& credentials) {
  return std::dynamic_pointer_cast<DeveloperAuthenticatedCredentials>(credentials);
}

}  // namespace

SaveManager* SaveManager::Instance() { return _instance.get(); }

void SaveManager::LogError(const std::string& what) { platform::Debug::LogError("[SaveManager] " + what); }

void SaveManager::Awake() {
  _instance = platform::Ref<SaveManager>(*this);
  // The identity of the last run is known from the start, before the service has answered.
  _identityId = platform::PlayerSettings::GetString(kIdentityKey, "");
}

void SaveManager::OnEnable() {
  _instance = platform::Ref<SaveManager>(*this);
  // The subscriptions are held as members so that OnDisable can end them.
  tokenAcquired_ = platform::EventSubscription<const std::string&, const std::string&>(
      Authenticator::ProviderTokenAcquired,
      [](const std::string& providerName, const std::string& token) { AddLoginProviderToCognito(providerName, token); });
  deAuthorized_ = platform::EventSubscription<Varnel::Authentication::IAuthenticationProvider&>(
      Authenticator::ProviderDeAuthorized,
      [](Varnel::Authentication::IAuthenticationProvider& provider) { OnProviderDeAuthorized(provider.ProviderName()); });
}

void SaveManager::OnDisable() {
  tokenAcquired_.Reset();
  deAuthorized_.Reset();
  platform::PlayerSettings::Save();
  // Asks for a sync as well, unlike the save on pause.
  Save(true);
}

void SaveManager::Update() {
  if (!Authenticator::IsInitialized() || !Authenticator::IsVerified()) return;
  // Only clears the flag so that a new sync may begin; the request under way is not cancelled.
  if (isSyncing_ && Now() - _lastSyncAttempt > kSyncTimeOut) {
    DebugLine("[SaveManager] Sync time out");
    isSyncing_ = false;
  }
}

void SaveManager::OnApplicationPause(bool paused) {
  if (!paused) return;
  Save(false);
  platform::PlayerSettings::Save();
}

void SaveManager::OnApplicationQuit() {
  ResetCloud();
  // Must follow ResetCloud, which clears this flag. From then on a late save, such as the one in
  // OnDisable, stores on the device without opening the cloud again.
  cloudClosedForQuit_ = true;
}

void SaveManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("IdentityPoolId", IdentityPoolId);
  fields.Get("Region", Region);
}

// ---- the current record ---------------------------------------------------------

std::shared_ptr<GameSaveState> SaveManager::LocalSave() {
  // The stored game is read on first use and then shared. After SetSaveGameTemp(nullptr) the next
  // call reads it again.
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
  // The name holds the key and the time. If that file exists, the loop tries the same name with
  // -1, -2 and so on until one is free.
  std::filesystem::path backup = folder / (key + ".corrupt-" + platform::UtcFileStamp() + ".bak");
  // Two bad reads within a second must not overwrite the first copy.
  for (int n = 1; std::filesystem::exists(backup); ++n) {
    backup = folder / (key + ".corrupt-" + platform::UtcFileStamp() + "-" + std::to_string(n) + ".bak");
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
  // Data that fails verification is copied aside and reported as nullopt. The plain store is not
  // tried then, so an older game does not quietly take its place.
  if (raw && !platform::EncryptedSettings::Verify(saveKeyLocal)) {
    LogError("Corrupt data");
    KeepCorruptCopy(saveKeyLocal, *raw);
    return std::nullopt;
  }
  std::string text = raw ? platform::EncryptedSettings::GetString(saveKeyLocal, "") : std::string();
  // An absent or empty encrypted save falls back to the plain store, whose text may be empty too.
  // The flag tells the caller which store the text came from.
  if (text.empty()) {
    DebugLine("[SaveManager] Reading the saved game from the plain settings store");
    return platform::PlayerSettings::GetString(saveKey, "");
  }
  DebugLine("[SaveManager] Reading the saved game from the encrypted settings store");
  fromEncryptedStore = true;
  return text;
}

// Ends with a fresh record when nothing is stored, verification fails or the text does not parse,
// so the game can start in each case.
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
      // For the encrypted store the raw bytes are copied, not the decoded text, so the backup is
      // what really lay there.
      const auto raw = fromEncryptedStore ? platform::EncryptedSettings::GetRaw(saveKeyLocal) : std::nullopt;
      KeepCorruptCopy(fromEncryptedStore ? saveKeyLocal : saveKey, raw ? *raw : *saveGameJsonTemp_);
      // Forgetting the text makes the next save count as changed, so a good record replaces the
      // unreadable one.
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
  // Runs before FillRecord, which gathers the unlocks, so newly owned items go into the same save.
  for (const auto& itemId : character->equipment) {
    if (!EquipmentPersistentData::IsUnlocked(itemId)) EquipmentPersistentData::Unlock(itemId);
  }
}

// Points the record at the live objects where they exist and at fresh ones where they do not.
// Career, character and statistics are therefore not null afterwards, and StoreRecord relies on
// this.
void SaveManager::FillRecord(GameSaveState& record) {
  Player* player = Player::Instance();
  PlayerController* controller = player ? player->controller.get() : nullptr;

  if (controller && controller->careerData) {
    controller->careerData->GetSerializable();
    // The record shares the career with the controller and does not copy it. Later changes show in
    // both at once, so a save has to compare texts to notice a change.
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
  if (!record.totalStats) record.totalStats = std::make_shared<TotalStats>();
  record.unlocks = UnlockedItemsContainer{UnlockManager::Unlocks()};
  record.persistentEquipment = PersistentEquipmentContainer{EquipmentPersistentData::GetUnlocks()};
  // Without a message manager the record keeps the message lists it already had.
  if (PriorityMessageManager* messages = PriorityMessageManager::Instance()) {
    record.consumedMessageActions = PriorityMessageConsumedContainer{messages->ConsumedActionIds};
    record.readMessages = PriorityMessageReadContainer{messages->ReadMessageIds};
  }
  record.lastDevice = platform::OS::DeviceModel();
  const auto opponents = GenericOpponent::GetData();
  record.opponents = opponents ? *opponents : OpponentContainerList{};
  record.versionInfo = GameVersion::VersionInfo();
}

bool SaveManager::StoreText(const std::string& text) {
  if (platform::EncryptedSettings::SetString(saveKeyLocal, text)) return true;
  LogError("The saved game could not be stored");
  return false;
}

void SaveManager::PutRemote(const std::string& text) {
  // Writes into the dataset only; sending it is left to Sync. Empty text is refused, so it cannot
  // replace a saved game.
  const auto data = GameData();
  if (!data || text.empty()) return;
  std::string error;
  if (!data->Put(saveKey, text, &error)) LogError("The saved game could not be put into the cloud dataset: " + error);
}

// Returns false when the save was skipped or could not be stored, and true when it was stored or
// nothing had changed. A migration passes both early checks, as it writes before the player is
// loaded.
bool SaveManager::StoreRecord(bool sync, bool migrating) {
  Player* player = Player::Instance();
  // A player that is not loaded yet holds no real game, and saving it would put defaults over the
  // stored one.
  if (!player || (!migrating && !player->IsLoaded())) {
    DebugLine("[SaveManager] Skip Save because player is not loaded");
    return false;
  }
  if (awaitingReload_ && !migrating) {
    DebugLine("[SaveManager] Skip Save until the adopted cloud save has been loaded");
    return false;
  }
  auto record = LocalSave();
  if (player->totalStats && record->totalStats && player->totalStats->totalGlory < record->totalStats->totalGlory &&
      GameVersion::ShouldDebug()) {
    platform::Debug::LogWarning("[SaveManager] Overwriting " + std::to_string(record->totalStats->totalGlory) +
                                " Glory with " + std::to_string(player->totalStats->totalGlory));
  }
  PersistCharacterEquipment();
  FillRecord(*record);
  // An id of 0 means that none has been given. The number of games started sets one life apart
  // from the next, and HandleSyncSuccess compares it between devices.
  if (record->characterData->id == 0) record->characterData->id = record->totalStats->gamesStarted;
  // The guid marks the save as a whole and is given once, at the first save that syncs. It is set
  // before the text is made so that the text contains it.
  if (sync && record->guid.empty()) {
    record->guid = platform::NewGuid();
    DebugLine("[SaveManager] Generated new guid: " + record->guid);
  }

  std::string text = record->ToJson();
  // Without a remembered text the save counts as changed, which covers the first save after a
  // failed read.
  const bool changed = !saveGameJsonTemp_ || *saveGameJsonTemp_ != text;
  bool stored = true;
  if (changed) {
    // The store's commit is already durable (one sync of the write-ahead log); folding the log into the
    // main file here as well would cost several more syncs on every save.
    // Remembered only once stored, so that a failed write is tried again by the next save.
    stored = StoreText(text);
    if (stored) saveGameJsonTemp_ = std::move(text);
    if (sync) {
      // The stored text carries the count before this save; the next changed save stores it.
      ++record->totalStats->saveCount;
      Sync();
    }
  } else if (sync) {
    Sync();
  }

  if (const auto data = GameData(); data && saveGameJsonTemp_) {
    const bool empty = data->Metadata().recordCount == 0;
    // An empty dataset is always filled. Otherwise only changes made without a login go in here:
    // with one, HandleSyncSuccess must compare the remote text with the device's before anything
    // replaces it.
    if (empty || (changed && !Authenticator::HasLoggedIn())) PutRemote(*saveGameJsonTemp_);
  }
  return stored;
}

// Errors are logged and stop here, so callers such as the pause and disable handlers carry on.
void SaveManager::Save(bool sync) {
  try {
    StoreRecord(sync, false);
  } catch (const std::exception& e) {
    LogError(std::string("Save failed: ") + e.what());
  }
}

bool SaveManager::StoreMigratedRecord() {
  try {
    // Does not sync, and reports through its result whether the migrated game is really stored.
    return StoreRecord(false, true);
  } catch (const std::exception& e) {
    LogError(std::string("Storing the migrated save failed: ") + e.what());
    return false;
  }
}

void SaveManager::Adopt(const std::string& text, std::shared_ptr<GameSaveState> record) {
  saveGameJsonTemp_ = text;
  // Kept at once: a run that ends before the reload still starts from the adopted save.
  StoreText(text);
  platform::PlayerSettings::Save();
  SetSaveGameTemp(std::move(record));
  // Until the reload the player still holds the old game. Ordinary saves are skipped while this is
  // set, since they would write that old game over the adopted one.
  awaitingReload_ = true;
}

// ---- the cloud client ----------------------------------------------------------------

std::string SaveManager::ConfiguredPoolId() {
  // A configured value goes before the scene's field; with neither, the empty result turns the
  // cloud off. The region is chosen the same way.
  const std::string configured = platform::Config::Current().Get("cloudIdentityPoolId");
  if (!configured.empty()) return configured;
  return Instance() ? Instance()->IdentityPoolId : std::string();
}

std::string SaveManager::ConfiguredRegion() {
  const std::string configured = platform::Config::Current().Get("cloudRegion");
  if (!configured.empty()) return configured;
  return Instance() ? Instance()->Region : std::string();
}

// Time comes from the replaceable clock when one is set, so the time limits can be run without
// waiting.
datetime::UtcTime SaveManager::Now() { return clock_ ? clock_() : datetime::UtcNow(); }

void SaveManager::SetSyncClientFactory(SyncClientFactory factory) { syncClientFactory_ = std::move(factory); }

void SaveManager::SetClock(Clock clock) { clock_ = std::move(clock); }

void SaveManager::ResetCloud() {
  // The callbacks go first, so a dataset still held elsewhere can no longer call back. Then
  // dataset, client and credentials go in the reverse of the order they are created in.
  if (_dataset) _dataset->ClearAllCallbacks();
  _dataset.reset();
  _syncManager.reset();
  _credentials.reset();
  _identityId.clear();
  isSyncing_ = false;
  awaitingReload_ = false;
  _lastSynced.reset();
  _lastSyncAttempt = datetime::UtcTime{};
  noPoolLogged_ = false;
  cloudClosedForQuit_ = false;
}

// Null means that the game runs without the cloud, and the methods that build on this pass the
// null on.
std::shared_ptr<platform::CloudCredentials> SaveManager::Credentials() {
  if (_credentials) return _credentials;
  // A save after the quit is kept here only: a cloud client made now would be cut off by the exit.
  if (cloudClosedForQuit_) return nullptr;
  const std::string pool = ConfiguredPoolId();
  if (pool.empty()) {
    // The default settings point the cloud at nothing: the game runs offline.
    if (!noPoolLogged_) DebugLine("[SaveManager] No cloud identity pool is set; the cloud save is off");
    // The message appears once, although this is asked again at each save. ResetCloud allows it
    // again.
    noPoolLogged_ = true;
    return nullptr;
  }
  auto credentials = std::make_shared<DeveloperAuthenticatedCredentials>(pool, ConfiguredRegion());
  credentials->SetPreemptiveExpiry(kPreemptiveExpiry);
  _credentials = std::move(credentials);
  return _credentials;
}

std::shared_ptr<platform::ICloudSyncClient> SaveManager::SyncManager() {
  if (_syncManager) return _syncManager;
  const auto credentials = Credentials();
  if (!credentials) return nullptr;
  platform::CloudClientConfig config;
  config.region = ConfiguredRegion();
  config.logRequests = true;
  config.useHttps = true;
  config.requestTimeout = kRequestTimeout;
  config.failFast = true;
  try {
    // Uses the factory when one has been set and the local client otherwise. A failed attempt
    // leaves _syncManager null, so the next call tries again.
    _syncManager = syncClientFactory_ ? syncClientFactory_(credentials, config)
                                      : std::make_shared<platform::LocalCloudSyncClient>(credentials, config);
  } catch (const std::exception& e) {
    LogError(std::string("Could not create sync manager: ") + e.what());
    _syncManager.reset();
  }
  if (!_syncManager) return nullptr;
  DebugLine("[SaveManager] SyncManager created");
  for (const auto& metadata : _syncManager->ListDatasets()) {
    DebugLine("[SaveManager] " + metadata.datasetName + " records: " + std::to_string(metadata.recordCount));
  }
  return _syncManager;
}

std::shared_ptr<platform::ICloudDataset> SaveManager::GameDataIfOpen() { return _dataset; }

// The usual way to the dataset: it opens the client and the dataset when needed. GameDataIfOpen
// gives what is already there and creates nothing.
std::shared_ptr<platform::ICloudDataset> SaveManager::GameData() {
  if (_dataset) return _dataset;
  if (!SyncManager()) return nullptr;
  try {
    OpenDataset();
  } catch (const std::exception& e) {
    LogError(std::string("Could not create GameData: ") + e.what());
    _dataset.reset();
  }
  return _dataset;
}

// Expects _syncManager to be set, which GameData has checked. A failure leaves _dataset empty for
// a later try.
void SaveManager::OpenDataset() {
  std::string error;
  auto dataset = _syncManager->OpenOrCreateDataset(kDatasetName, &error);
  if (!dataset) {
    LogError("Could not create GameData: " + error);
    return;
  }
  // The dataset keeps these callbacks, so a shared pointer inside them would make it keep itself
  // alive.
  const std::weak_ptr<platform::ICloudDataset> weak = dataset;
  // The service calls these on its own thread: each hands its work to the
  // main thread and answers the service with what needs no game state.
  platform::CloudDatasetCallbacks callbacks;
  callbacks.onSyncSuccess = [weak](platform::ICloudDataset&) { OnMainThread(weak, [] { HandleSyncSuccess(); }); };
  callbacks.onSyncFailure = [weak](platform::ICloudDataset&, const platform::CloudError& failure) {
    OnMainThread(weak, [failure] { HandleSyncFailure(failure); });
  };
  callbacks.onSyncConflict = [weak](platform::ICloudDataset& data, const std::vector<platform::SyncConflict>& conflicts) {
    std::vector<platform::CloudRecord> resolved;
    resolved.reserve(conflicts.size());
    // Each conflict is settled for the cloud's copy. The device's game is not lost by this: it
    // lies in its own store and is compared again after a successful sync.
    for (const auto& conflict : conflicts) resolved.push_back(conflict.ResolveWithRemoteRecord());
    std::string problem;
    const bool taken = data.Resolve(resolved, &problem);
    OnMainThread(weak, [taken, problem] {
      DebugLine("HandleSyncConflict");
      if (!taken) LogError("The cloud records in conflict could not be resolved: " + problem);
      SyncConflicted.Raise();
      // Cleared on the main thread, where Sync and Update read it, so the flag is not changed from
      // the service's thread.
      isSyncing_ = false;
    });
    return taken;
  };
  callbacks.onDatasetMerged = [weak](platform::ICloudDataset&, const std::vector<std::string>&) {
    OnMainThread(weak, [] { DebugLine("[SaveManager] HandleDatasetMerged"); });
    return true;
  };
  callbacks.onDatasetDeleted = [weak](platform::ICloudDataset& data) {
    const bool named = !data.Metadata().datasetName.empty();
    OnMainThread(weak, [named] {
      DebugLine("[SaveManager] HandleDatasetDeleted");
      if (named) SyncDeleted.Raise();
      isSyncing_ = false;
    });
    return false;
  };
  dataset->SetCallbacks(std::move(callbacks));
  _dataset = std::move(dataset);
  // The refresh is queued and not run inside the opening. If the dataset has been dropped by then,
  // nothing happens.
  platform::MainThreadDispatcher::Enqueue([weak] {
    const auto data = weak.lock();
    if (!data) return;
    data->RefreshDatasetMetadataAsync([](std::optional<platform::CloudError>) {
      platform::MainThreadDispatcher::Enqueue([] { DebugLine("[SaveManager] RefreshDatasetMetadataAsync complete"); });
    });
  });
  DebugLine("[SaveManager] GameData created");
}

// ---- identity -------------------------------------------------------------------------

void SaveManager::SetIdentityId(const std::string& id) {
  // The same id again causes no write and no notice, so IdentityChanged stands for a real change.
  if (id == _identityId) return;
  _identityId = id;
  if (id.empty()) {
    platform::PlayerSettings::DeleteKey(kIdentityKey);
  } else {
    platform::PlayerSettings::SetString(kIdentityKey, id);
  }
  platform::Debug::Log("[SaveManager] Identity: " + id);
  IdentityChanged.Raise();
}

bool SaveManager::IsAuthenticated() {
  const auto credentials = Credentials();
  // At least one login makes the credentials authenticated; without a cloud pool the answer is
  // false.
  return credentials && credentials->LoginCount() > 0;
}

void SaveManager::AddLoginProviderToCognito(const std::string& providerName, const std::string& accessToken) {
  if (providerName.empty() || accessToken.empty()) {
    // Which field is empty, and nothing else: the token is never written out.
    platform::Debug::LogError(std::string("[SaveManager] Malformed AddLoginProviderToCognito: ") +
                              (providerName.empty() ? "the provider name is empty" : "the token is empty"));
    return;
  }
  const auto credentials = Credentials();
  if (!credentials) return;
  if (const auto developer = AsDeveloperCredentials(credentials)) developer->CaptureAccount();
  // A new provider first needs an identity, and HandleIdentityAnswer starts the sync when it has
  // one. A known provider goes straight to the sync.
  if (!credentials->HasLogin(providerName)) {
    // The login must be in place before the request, because an answer for a provider without a
    // login is dropped.
    credentials->AddLogin(providerName, accessToken);
    DebugLine("[SaveManager] AddLoginProviderToCognito " + providerName);
    // The identity service answers on its own thread; the answer is taken on the main thread.
    credentials->GetIdentityIdAsync([providerName](platform::CloudIdentityResult result) {
      std::optional<std::string> error;
      if (!result.ok()) error = result.error->ToString();
      platform::MainThreadDispatcher::Enqueue([providerName, id = result.identityId, error] {
        HandleIdentityAnswer(providerName, id, error);
      });
    });
    return;
  }
  DebugLine("[SaveManager] AddLoginProviderToCognito " + providerName + " already added");
  if (!IdentityId().empty()) Sync();
}

void SaveManager::HandleIdentityAnswer(const std::string& providerName, const std::string& identityId,
                                       const std::optional<std::string>& error) {
  const auto credentials = _credentials;
  // A log-out meanwhile made the answer moot.
  if (!credentials || !credentials->HasLogin(providerName)) return;
  if (error) {
    LogError("Credentials.GetIdentityId with " + providerName + " failed");
    LogError(*error);
    // Removing the login lets the next token start a new attempt instead of being taken as already
    // added.
    credentials->RemoveLogin(providerName);
    SetIdentityId("");
    // Deleted here as well, because SetIdentityId returns early when the id in memory is already
    // empty while an old one may still be stored. The store further down has the same reason.
    platform::PlayerSettings::DeleteKey(kIdentityKey);
    return;
  }
  SetIdentityId(identityId);
  if (!identityId.empty()) platform::PlayerSettings::SetString(kIdentityKey, identityId);
  DebugLine("[SaveManager] identity pool " + credentials->IdentityPoolId() + ", identity " + identityId);
  if (!IdentityId().empty()) Sync();
}

void SaveManager::OnProviderDeAuthorized(const std::string& providerName) {
  // Reads the existing credentials directly, since asking through Credentials() would create new
  // ones just to remove a login.
  const auto credentials = _credentials;
  if (!credentials) return;
  credentials->RemoveLogin(providerName);
  if (const auto developer = AsDeveloperCredentials(credentials)) developer->CaptureAccount();
}

// ---- synchronisation -------------------------------------------------------------------

void SaveManager::Sync() {
  // An unverified user gets no sync. A verified one without a login has the token refreshed if the
  // network is there; the sync itself has to wait for that.
  if (!Authenticator::IsVerified()) return;
  if (IsAuthenticated()) {
    const auto now = Now();
    // With a sync begun at 12:00:00, a call at 12:00:40 is ignored and one at 12:01:01 starts
    // another, even before Update has declared the first one lost.
    if (isSyncing_ && now - _lastSyncAttempt <= kSyncRetryAfter) return;
    _lastSyncAttempt = now;
    isSyncing_ = true;
    DebugLine("[SaveManager] Syncing...");
    if (const auto data = GameData()) {
      if (const auto developer = AsDeveloperCredentials(_credentials)) developer->CaptureAccount();
      data->SynchronizeOnConnectivity();
    } else {
      LogError("Trying to sync with null GameData!");
    }
  } else if (platform::OS::IsNetworkReachable()) {
    DebugLine("[SaveManager] Syncing unauthenticated, refresh cognito token...");
    Authenticator::RefreshCognitoToken(false);
  }
}

// Tests go from the weightiest sign of progress to the lightest, and the first that differs
// decides. In the first two only a lead of the remote counts: more purchases there, or glory
// beyond the margin. With those undecided, 3 deaths against 2 choose the remote whatever the
// victories.
bool SaveManager::IsRemoteNewer(const GameSaveState& remote, const GameSaveState& local) {
  const TotalStats r = remote.totalStats ? *remote.totalStats : TotalStats{};
  const TotalStats l = local.totalStats ? *local.totalStats : TotalStats{};
  bool useRemote = false;
  if (r.purchases.size() > l.purchases.size()) {
    useRemote = true;
  } else if (static_cast<long long>(r.totalGlory) > static_cast<long long>(l.totalGlory) + kGloryMargin) {
    useRemote = true;
  } else if (r.deaths != l.deaths) {
    useRemote = r.deaths > l.deaths;
  } else if (r.victories != l.victories) {
    useRemote = r.victories > l.victories;
  } else if (r.totalGlory != l.totalGlory) {
    useRemote = r.totalGlory > l.totalGlory;
  } else {
    // With all else equal the higher save count wins, and a full tie keeps the local game.
    useRemote = r.saveCount > l.saveCount;
  }
  DebugLine(std::string("[SaveManager] Resolving conflict, useRemote=") + TrueFalse(useRemote));
  return useRemote;
}

void SaveManager::HandleSyncSuccess() {
  DebugLine("[SaveManager] HandleSyncSuccess");
  _lastSynced = Now();
  platform::PlayerSettings::SetString(kLastSyncedKey, datetime::ToGeneralText(*_lastSynced));
  if (const auto credentials = _credentials) {
    credentials->GetIdentityIdAsync([](platform::CloudIdentityResult result) {
      platform::MainThreadDispatcher::Enqueue([result] {
        if (!result.ok()) {
          LogError("HandleSyncSuccess exception 1: " + result.error->ToString());
        } else if (!result.identityId.empty() && _credentials) {
          platform::PlayerSettings::SetString(kIdentityKey, result.identityId);
          SetIdentityId(result.identityId);
        }
      });
    });
  }
  DebugLine("[SaveManager] Sync success");
  // Has to be cleared before the end of this method, where Sync would otherwise take this finished
  // run as still going and return.
  isSyncing_ = false;

  const auto data = GameData();
  // Read before the save below, which may itself put the local text into the dataset and hide what
  // the cloud held.
  const std::string remoteText = data ? data->Get(saveKey).value_or("") : std::string();
  Save(false);
  const std::string localText = saveGameJsonTemp_.value_or("");
  // Equal texts end the exchange. After an upload, the sync that follows comes back here and stops
  // unless the game has changed meanwhile.
  if (remoteText == localText) {
    SyncSucceeded.Raise();
    return;
  }
  if (remoteText.empty()) {
    DebugLine("[SaveManager] No data on remote.");
  } else {
    std::shared_ptr<GameSaveState> remote;
    try {
      remote = GameSaveState::FromJson(remoteText);
    } catch (const std::exception& e) {
      LogError(std::string("HandleSyncSuccess exception 2: ") + e.what());
      // A cloud save that cannot be read is neither adopted nor overwritten.
      return;
    }
    if (!remote) return;
    const auto local = LocalSave();
    // Two different games, both played, are not merged or ranked. Listeners are told, and
    // OverwriteRemoteSaveWithLocalData or OverwriteLocalSaveWithRemoteData carries out the choice.
    // A game that is hardly played does not raise the question.
    if (!remote->guid.empty() && !local->guid.empty() && remote->guid != local->guid && IsPlayed(*remote) &&
        IsPlayed(*local)) {
      DebugLine("[SaveManager] Syncing to different save instance.");
      SyncedToDifferentSaveInstance.Raise();
      return;
    }
    const auto& rc = remote->characterData;
    const auto& lc = local->characterData;
    // If life 7 has ended in the cloud but still goes on here, the cloud wins whatever the
    // statistics say, so a death on one device cannot be undone by playing on with another. An id
    // of 0 does not identify a life and is left out.
    const bool sameLifeEnded = remote->guid == local->guid && rc && lc && rc->id != 0 && rc->id == lc->id &&
                               !rc->isAlive && lc->isAlive;
    const bool remoteNewer = sameLifeEnded || IsRemoteNewer(*remote, *local);
    DebugLine(std::string("[SaveManager] remoteNewer: ") + TrueFalse(remoteNewer));
    if (remoteNewer) {
      Adopt(remoteText, std::move(remote));
      SyncConflicted.Raise();
      return;
    }
  }
  // Nothing to upload when this device has no save of its own.
  if (localText.empty()) return;
  PutRemote(localText);
  Sync();
}

void SaveManager::HandleSyncFailure(const platform::CloudError& error) {
  const std::string message = error.ToString();
  DebugLine("[SaveManager] HandleSyncFailure " + message);
  LogError("Sync failed: " + message);
  isSyncing_ = false;
  if (platform::OS::IsNetworkReachable()) {
    // Expiry is recognised by the error code or by the word in the message, and is passed on with
    // the refresh request.
    const bool possiblyExpired =
        error.code == platform::CloudErrorCode::NotAuthorized || error.message.find("expired") != std::string::npos;
    if (platform::Time::realtimeSinceStartup > kNoTokenRefreshBeforeSeconds) {
      DebugLine("[SaveManager] Refreshing Cognito token");
      Authenticator::RefreshCognitoToken(possiblyExpired);
    }
  }
  SyncFailed.Raise();
}

void SaveManager::OverwriteRemoteSaveWithLocalData() {
  DebugLine("[SaveManager] OverwriteRemoteSaveWithLocalData");
  // Saving first makes the uploaded text the present state of the game and not that of the last
  // save.
  Save(false);
  if (saveGameJsonTemp_) PutRemote(*saveGameJsonTemp_);
  Sync();
}

void SaveManager::OverwriteLocalSaveWithRemoteData() {
  DebugLine("[SaveManager] OverwriteLocalSaveWithRemoteData");
  const auto data = GameData();
  if (!data) return;
  const std::string remoteText = data->Get(saveKey).value_or("");
  if (remoteText.empty()) {
    // Nothing to adopt: the next use of the record reads the stored one again.
    saveGameJsonTemp_ = remoteText;
    SetSaveGameTemp(nullptr);
    return;
  }
  try {
    // The text is parsed before Adopt begins, so one that cannot be read leaves the device's save
    // untouched.
    Adopt(remoteText, GameSaveState::FromJson(remoteText));
  } catch (const std::exception& e) {
    LogError(std::string("The cloud save could not be read, the device's save is kept: ") + e.what());
  }
}

void SaveManager::Logout(bool wipeSyncedData, bool wideLocalData) {
  DebugLine("[SaveManager] Logout");
  platform::PlayerSettings::DeleteKey(kIdentityKey);
  platform::PlayerSettings::Save();
  SetIdentityId("");
  if (wipeSyncedData) {
    if (_dataset) {
      _dataset->Remove(saveKey);
      // The callbacks are removed so that a late answer cannot reach a session that has ended.
      _dataset->ClearAllCallbacks();
    }
    _dataset.reset();
  }
  if (_credentials) {
    _credentials->Clear();
    if (const auto developer = AsDeveloperCredentials(_credentials)) developer->CaptureAccount();
  }
  if (_syncManager) _syncManager->WipeData();
  // Replaces the record in memory; the stored text stays until a later save differs from this
  // fresh one.
  if (wideLocalData) {
    auto fresh = std::make_shared<GameSaveState>();
    saveGameJsonTemp_ = fresh->ToJson();
    SetSaveGameTemp(std::move(fresh));
  }
  // Raised last, when login and identity are already gone for the listeners.
  LoggedOut.Raise();
}

std::optional<datetime::UtcTime> SaveManager::GetLastSynced() {
  // The stored time is parsed on first demand and then kept; without one the result stays empty.
  if (!_lastSynced && platform::PlayerSettings::HasKey(kLastSyncedKey)) {
    _lastSynced = datetime::ParseUtc(platform::PlayerSettings::GetString(kLastSyncedKey, ""));
  }
  return _lastSynced;
}

void SaveManager::DestroySaves() {
  if (const auto data = GameData()) {
    data->Delete();
    data->ClearAllCallbacks();
  }
  platform::PlayerSettings::DeleteAll();
  // Dropped after the deletion, so notices of it still queued for the main thread no longer match
  // the dataset in use and do nothing.
  _dataset.reset();
  _syncManager.reset();
}

// ---- the first cloud format -------------------------------------------------------------

std::string SaveManager::Key(Datastore store, const std::string& key) {
  const auto index = static_cast<std::size_t>(store);
  // None, or a value beyond the prefix table, gives the bare key. Otherwise prefix P and key k
  // make P-k.
  if (store == Datastore::None || index >= dataStorePrefixes.size()) return key;
  return std::string(dataStorePrefixes[index]) + "-" + key;
}

std::optional<std::string> SaveManager::GetString(Datastore store, const std::string& key) {
  const auto data = GameData();
  // No dataset and no such record give the same empty answer, so HasKey is false while the cloud
  // is off.
  if (!data) return std::nullopt;
  return data->Get(Key(store, key));
}

bool SaveManager::HasKey(Datastore store, const std::string& key) { return GetString(store, key).has_value(); }

// The first format is recognised by its unprefixed TotalStats record, the second by the single
// record under saveKey.
bool SaveManager::HasSyncV1Save() { return HasKey(Datastore::None, "TotalStats"); }

bool SaveManager::HasSyncV2Save() { return HasKey(Datastore::None, saveKey); }

void SaveManager::ClearOldSave() {
  const auto data = GameData();
  if (!data) return;
  for (const auto& record : data->GetAllRecords()) {
    // The current save and records already deleted are passed over. A record that cannot be
    // removed is logged and the rest are still tried.
    if (record.key == saveKey || record.IsDeleted()) continue;
    std::string error;
    if (!data->Remove(record.key, &error)) LogError("The old cloud record " + record.key + " stays: " + error);
  }
}

}  // namespace kelvard
