/*
 * Gives static access to the current life and the account-wide records, and drives their loading,
 * saving, death, replacement and resumption. The static calls find the component through
 * Instance() and mostly go on to its controller, treating a missing link as null, false or nothing
 * to do. LoadData tries two older formats before the current record, and the older data is deleted
 * only after its converted form is stored. Die closes a life and adds it to the totals; ResetData
 * puts blank objects in place for the next one. Synchronisation events can replace the live
 * objects while the game runs.
 */
#include "core/Player.h"

#include <algorithm>
#include <exception>

#include "career/AdventureManager.h"
#include "career/GenericOpponent.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/CombatStats.h"
#include "core/Game.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Graveyard.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/SaveManagerLegacy.h"
#include "core/SaveSlotCycler.h"
#include "core/SplashScreen.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "online/PriorityMessageManager.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/OverlayMessageManager.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/Experience.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(Player);

namespace {

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

void DebugLine(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(line);
}

// Folds a missing player and an unset controller into one null, so callers can wrap Instance()
// without testing it first.
PlayerController* ControllerOf(Player* player) { return player ? player->controller.get() : nullptr; }

const std::string& ActiveSceneName() { return platform::SceneManager::GetActiveScene().name; }

// Without a dialog manager both callbacks are dropped and only the title is logged, so follow-up
// work placed in them runs only if a dialog could be shown.
void ShowPopup(const std::string& title, const std::string& message, const std::string& primaryText,
               std::function<void()> primary, const std::string& secondaryText = {},
               std::function<void()> secondary = {}) {
  if (ModalDialogManager* dialogs = ModalDialogManager::Instance()) {
    dialogs->ShowPopup(title, message, primaryText, std::move(primary), secondaryText, std::move(secondary));
  } else {
    platform::Debug::LogError("No dialog manager for \"" + title + "\"");
  }
}

}  // namespace

// ---- records -----------------------------------------------------------------------

Player* Player::Instance() {
  // Awake and OnEnable normally fill the cache; the two searches serve calls that come before
  // them. A hit is cached, a miss is not, so the next call searches again.
  if (instance_) return instance_.get();
  Player* found = platform::GameObject::FindObjectOfType<Player>();
  if (!found) {
    if (platform::GameObject* manager = platform::GameObject::Find("GameManager")) found = manager->GetComponent<Player>();
  }
  if (found) instance_ = platform::Ref<Player>(*found);
  return found;
}

// Null has three causes: no player, no controller, or a controller that holds no character. Debug
// builds log the first two; the third is returned silently.
std::shared_ptr<CharacterData> Player::GetCharacterData() {
  Player* player = Instance();
  if (!player) {
    if (DebugBuild()) platform::Debug::LogError("Returning null instance");
    return nullptr;
  }
  PlayerController* controller = ControllerOf(player);
  if (!controller) {
    if (DebugBuild()) platform::Debug::LogError("Returning null instance.controller");
    return nullptr;
  }
  return controller->characterData;
}

std::shared_ptr<CareerData> Player::GetCareerData() {
  PlayerController* controller = ControllerOf(Instance());
  return controller ? controller->careerData : nullptr;
}

// The player data hangs on the player itself, so unlike the character and career it can be reached
// while no controller is set.
std::shared_ptr<PlayerData> Player::GetPlayerData() {
  Player* player = Instance();
  return player ? player->playerData : nullptr;
}

// ---- questions -------------------------------------------------------------------------

bool Player::HasMemory(const std::string& memory) {
  const auto career = GetCareerData();
  return career && std::find(career->memories.begin(), career->memories.end(), memory) != career->memories.end();
}

bool Player::HasPerk(const std::string& perkId) {
  PlayerController* controller = ControllerOf(Instance());
  const auto character = controller ? controller->characterData : nullptr;
  return character && std::find(character->perks.begin(), character->perks.end(), perkId) != character->perks.end();
}

// A count of 0 or less is raised to 1, so HasTag(tag, 0) still needs one instance; comparing with
// 0 directly would be true for a career that has none.
bool Player::HasTag(Adventure::Tag tag, int count) {
  const auto career = GetCareerData();
  return career && career->CountTagInstances(tag) >= std::max(count, 1);
}

// Having exactly the amount is enough. Without a career the answer is false even for an amount of
// 0.
bool Player::HasMoney(int amount) {
  const auto career = GetCareerData();
  return career && career->money >= amount;
}

// ---- payments and gains ------------------------------------------------------------------

bool Player::PaySilver(int amount) {
  // With no controller the payment counts as refused, so a caller must hand over what was bought
  // only on true. The gains below return nothing and are dropped in the same situation.
  PlayerController* controller = ControllerOf(Instance());
  return controller && controller->PaySilver(amount);
}

bool Player::PayEpic(int amount) {
  PlayerController* controller = ControllerOf(Instance());
  return controller && controller->PayEpic(amount);
}

void Player::AddEpic(int amount) {
  if (PlayerController* controller = ControllerOf(Instance())) {
    controller->AddEpic(amount);
  } else if (DebugBuild()) {
    platform::Debug::LogError("No player instance for adding Epic Points!");
  }
}

void Player::AddMoney(int amount) {
  if (PlayerController* controller = ControllerOf(Instance())) {
    controller->AddMoney(amount);
  } else if (DebugBuild()) {
    platform::Debug::LogError("No player instance for adding Silver Coins!");
  }
}

void Player::AddGlory(int amount) {
  if (PlayerController* controller = ControllerOf(Instance())) controller->AddGlory(amount);
}

// ---- saving and loading -------------------------------------------------------------------

void Player::Save() {
  Player* player = Instance();
  if (player && ControllerOf(player)) player->SaveData(true);
}

// Skipped until the splash screen has finished its initialisation, while there is no character,
// and in the four test scenes. Each of these early returns also skips the settings write at the
// end, not just the saved game.
void Player::SaveData(bool sync) {
  if (!SplashScreen::SplashInitComplete()) return;
  platform::Debug::Log("SaveData");
  PlayerController* controller = ControllerOf(this);
  if (!controller || !controller->characterData) return;
  static constexpr const char* kTestScenes[] = {"CombatProto", "Funeral-Test", "StoreTest", "TestArea"};
  for (const char* scene : kTestScenes) {
    if (ActiveSceneName() == scene) return;
  }
  SaveManager::Save(sync);
  platform::PlayerSettings::Save();
}

// A std::exception from the load chain ends here as a log entry. LoadData sets isLoaded_ only
// after the chain, so a failure inside it leaves the flag as it was, while records replaced before
// the throw stay replaced.
void Player::Load() {
  Player* player = Instance();
  if (!player || !ControllerOf(player)) return;
  try {
    player->LoadData();
  } catch (const std::exception& e) {
    SaveManager::LogError(std::string("Loading the saved game failed: ") + e.what());
  }
}

// The unforced first try looks for slot files only if a save slot is known; the forced one
// searches regardless, but only when no current record exists that the old files could displace.
// LoadFromUniSave announces the reloaded objects itself, so that call is made here for the
// migrated case alone. LoadData also runs again after a sync conflict, and sessionCounted_ keeps
// such a reload from counting as another session.
void Player::LoadData() {
  bool migrated = LoadFromLegacySave(false);
  if (!migrated) migrated = LoadFromSyncSave1();
  if (!migrated && !SaveManager::HasSyncV2Save()) migrated = LoadFromLegacySave(true);
  if (migrated) {
    SaveManager::LiveObjectsReloaded();
  } else {
    LoadFromUniSave();
  }
  isLoaded_ = true;
  GameVersion::Update();
  if (!sessionCounted_) {
    if (totalStats) ++totalStats->sessionCount;
    sessionCounted_ = true;
  }
}

void Player::LoadFromUniSave() {
  const auto save = SaveManager::LocalSave();
  DebugLine("Loading game to memory from save: " + save->guid + "totalGlory: " + std::to_string(save->TotalGlory()));
  GenericOpponent::LoadSyncV2();
  // A missing part is created in the save first and then shared with the player. Both hold the
  // same object, so changes made in play are seen through the record; a default made for the
  // player alone would stay outside it.
  if (!save->totalStats) save->totalStats = std::make_shared<TotalStats>();
  totalStats = save->totalStats;
  if (PlayerController* c = ControllerOf(this)) {
    c->characterData = CharacterData::LoadSyncV2();
    c->careerData = CareerData::LoadSyncV2();
  }
  if (!save->playerData) save->playerData = std::make_shared<PlayerData>();
  playerData = save->playerData;
  combatStats = CombatStats::Get(CombatStats::Level::Player);
  UnlockManager::SetUnlocks(save->unlocks.unlocks);
  if (EquipmentPersistentData::IsLoaded()) {
    // A record read again (another device's save adopted) unites its unlocked
    // items with this device's: an unlock is never taken back.
    auto& saved = save->persistentEquipment.equipment;
    // Appends only ids the record lacks, so loading again adds no duplicates: saved {A, B} and
    // device {B, C} give {A, B, C}. The union has to be in the record before InitSyncV2 is called.
    for (const auto& id : EquipmentPersistentData::GetUnlocks()) {
      if (std::find(saved.begin(), saved.end(), id) == saved.end()) saved.push_back(id);
    }
    EquipmentPersistentData::InitSyncV2(true);
  } else {
    EquipmentPersistentData::InitSyncV2(false);
  }
  if (PriorityMessageManager* messages = PriorityMessageManager::Instance()) messages->InitSyncV2();
  if (SocialManager* social = SocialManager::Instance()) social->LoadCompletedV2();
  // Comes last, when every live object above has been replaced, so that nothing is announced half
  // loaded.
  SaveManager::LiveObjectsReloaded();
}

// False means no live object was touched, so LoadData can go on to the next format. True means the
// converted game is in the live objects, whether or not it could also be stored.
bool Player::LoadFromLegacySave(bool force) {
  using SaveManagers::SaveManagerLegacy;
  if (!force && !SaveSlotCycler::HasSaveSlot()) return false;
  DebugLine("Loading legacy save");
  // The search moves the stored index; when it finds nothing, a key it made
  // itself goes again, since the key says that slot files exist.
  const bool hadIndex = platform::PlayerSettings::HasKey(SaveSlotCycler::kCurrentSlotIndexKey);
  // Bounds the search: each pass tests one slot and then steps back, so at most kSlotCount slots
  // are tested. If the limit were 3, the third miss would raise the count to 3 and end the search;
  // a count of 0 afterwards means the first slot tested held a save.
  int stepsBack = 0;
  // A missing slot is worth a line only while some slot file is there to be found;
  // a fresh start has none and says nothing.
  bool anySlotFile = false;
  for (int n = 0; n < SaveSlotCycler::kSlotCount && !anySlotFile; ++n) {
    anySlotFile = SaveManagerLegacy::SaveExists(std::string(SaveSlotCycler::saveId) + "-" + std::to_string(n));
  }
  while (!SaveManagerLegacy::SaveExists(SaveSlotCycler::GetCurrentSaveSlot())) {
    if (DebugBuild() && anySlotFile) {
      platform::Debug::Log("Could not load from slot " + std::to_string(SaveSlotCycler::CurrentSlotIndex()));
    }
    SaveSlotCycler::PreviousSlot();
    if (++stepsBack >= SaveSlotCycler::kSlotCount) {
      DebugLine("No legacy save found");
      if (!hadIndex) platform::PlayerSettings::DeleteKey(SaveSlotCycler::kCurrentSlotIndexKey);
      return false;
    }
  }
  DebugLine("Found legacy save at index " + std::to_string(stepsBack));
  const std::string slot = SaveSlotCycler::GetCurrentSaveSlot();
  SaveManagerLegacy legacy;
  if (!legacy.Load(slot)) {
    // Nothing is taken from a file that cannot be read, and nothing is deleted.
    SaveManager::LogError("The older save " + slot + " could not be read; it was not migrated and is kept");
    return false;
  }

  // From here on the live objects are overwritten one after another, which is why the file has to
  // be read successfully first.
  PlayerController* controller = ControllerOf(this);
  GenericOpponent::GetLegacy(legacy);
  totalStats = TotalStats::GetLegacy(legacy);
  if (controller) {
    controller->characterData = CharacterData::GetLegacy(legacy);
    controller->careerData = CareerData::GetLegacy(legacy);
  }
  playerData = PlayerData::GetLegacy(legacy);
  combatStats = CombatStats::Get(CombatStats::Level::Player);
  SocialManager::MigrateSaveManager();
  UnlockManager::InitFromLegacy(legacy);
  EquipmentPersistentData::MigrateSaveManager(legacy);
  GameVersion::UpdateFirtsVersionStringLegacy(legacy);
  PriorityMessageManager::MigrateSaveManager();

  // The older files go only once the migrated record is stored.
  if (!SaveManager::StoreMigratedRecord()) {
    SaveManager::LogError("The migrated save could not be stored; the older save files are kept");
    return true;
  }
  bool allDeleted = true;
  for (int n = 0; n < SaveSlotCycler::kSlotCount; ++n) {
    // ClearSave stands on the left of && so that it runs for every slot. With the operands
    // swapped, the first failure would short-circuit the rest and leave their files undeleted.
    allDeleted = SaveManagerLegacy::ClearSave(SaveSlotCycler::GetNextSaveSlot()) && allDeleted;
  }
  if (!allDeleted) SaveManager::LogError("Some older save files could not be deleted");
  SaveSlotCycler::Clear();
  // Only beta and development builds tell the player of the conversion; in other builds it happens
  // without a message.
  const auto type = GameVersion::versionType();
  if (type == GameVersion::VersionType::Beta || type == GameVersion::VersionType::Development) {
    OverlayMessageManager::ShowMessage("Data migration complete", "Migrated save game to new format");
  }
  return true;
}

bool Player::FirstFormatReadable() {
  // A record that is there but does not read would come back as a new one:
  // such a save is not migrated, so that clearing it loses nothing.
  const auto readable = [](const char* key, auto probe) {
    const auto text = SaveManager::GetString(Datastore::None, key);
    return !text || text->empty() || probe().has_value();
  };
  // A key with no text passes without being parsed, so a save that lacks, say, "Opponents" can
  // still be migrated. One key whose text gives no value rejects the whole save. Each probe must
  // read the same key it is paired with, or the check would vouch for a different record.
  return readable("TotalStats", [] { return SaveManager::GetSerializable<TotalStats>("TotalStats"); }) &&
         readable("Character", [] { return SaveManager::GetSerializable<CharacterData>("Character"); }) &&
         readable("Career", [] { return SaveManager::GetSerializable<CareerData>("Career"); }) &&
         readable("PlayerData", [] { return SaveManager::GetSerializable<PlayerData>("PlayerData"); }) &&
         readable("Opponents", [] { return SaveManager::GetSerializable<OpponentContainerList>("Opponents"); });
}

// The readability check must precede the first assignment: a refusal then leaves both the live
// objects and the old records unchanged, and LoadData can move on to its next source.
bool Player::LoadFromSyncSave1() {
  if (!SaveManager::HasSyncV1Save()) return false;
  platform::Debug::Log("Load from old sync save");
  if (!FirstFormatReadable()) {
    SaveManager::LogError("The old cloud save does not read; it was not migrated and is kept");
    return false;
  }
  PlayerController* controller = ControllerOf(this);
  // Keeps the sequence of the other two loaders: opponents, total statistics, character, career,
  // player data, then combat statistics. A record added to one loader needs its place in the
  // others too.
  GenericOpponent::LoadSyncV1();
  totalStats = TotalStats::LoadSyncV1();
  if (controller) {
    controller->characterData = CharacterData::LoadSyncV1();
    controller->careerData = CareerData::LoadSyncV1();
  }
  playerData = PlayerData::LoadSyncV1();
  combatStats = CombatStats::Get(CombatStats::Level::Player);
  if (SocialManager* social = SocialManager::Instance()) social->LoadCompletedV1();
  UnlockManager::Instance().LoadSyncV1();
  EquipmentPersistentData::InitSyncV1(false);
  if (PriorityMessageManager* messages = PriorityMessageManager::Instance()) messages->InitSyncV1();

  // The old records go only once the migrated record is stored.
  if (SaveManager::StoreMigratedRecord()) {
    SaveManager::ClearOldSave();
  } else {
    SaveManager::LogError("The migrated save could not be stored; the old cloud records are kept");
  }
  // True even when storing failed, for the live objects already hold the converted data and must
  // not be replaced by the current record.
  return true;
}

// ---- life and death ------------------------------------------------------------------------

void Player::Die(int deathGlory) {
  PlayerController* controller = ControllerOf(this);
  const auto character = controller ? controller->characterData : nullptr;
  const auto career = controller ? controller->careerData : nullptr;
  if (character) character->isAlive = false;
  if (!totalStats) totalStats = std::make_shared<TotalStats>();
  if (career) totalStats->AddDeath(*career, character ? *character : CharacterData{}, deathGlory);
  SocialManager::ReportDeathScore(totalStats->bestCharacter, totalStats->bestCharacterDeath, totalStats->totalGlory,
                                  totalStats->bestCareerGlory, totalStats->bestDeath);
  SocialManager::CheckDeathAchievements();
  UnlockManager::CheckUnlocks(totalStats->totalGlory);
  Graveyard graveyard;
  graveyard.AddCharacter(character, career);
}

void Player::ResetData() {
  PlayerController* controller = ControllerOf(this);
  if (controller && controller->careerData) {
    // The outgoing career is given the character-level combat statistics before the controller
    // lets go of it, so anyone still sharing that object finds them there.
    controller->careerData->combatStats = CombatStats::Get(CombatStats::Level::Character);
  }
  if (controller) {
    // New objects are made instead of clearing the old ones, so a holder of the previous career or
    // character keeps it unchanged. The totals and the player data belong to the account and are
    // left alone.
    controller->careerData = std::make_shared<CareerData>();
    controller->characterData = std::make_shared<CharacterData>();
  }
}

// ResetData leaves a blank but non-null character, so the missing-character test in SaveData does
// not stop this save.
void Player::EraseCareerData() {
  ResetData();
  SaveData(true);
}

// The object passed in becomes the live character itself, not a copy: its isAlive, id and level
// are changed here, and the caller's pointer goes on referring to it. Null starts a default
// character.
void Player::SetNewCharacter(std::shared_ptr<CharacterData> data) {
  Player* player = Instance();
  if (!player) {
    if (DebugBuild()) platform::Debug::LogError("No Player instance");
    return;
  }
  PlayerController* controller = ControllerOf(player);
  if (!controller) {
    if (DebugBuild()) platform::Debug::LogError("No Player.instance.controller");
    return;
  }
  if (!data) data = std::make_shared<CharacterData>();
  if (DebugBuild()) platform::Debug::Log("--SETTING UP NEW CHARACTER--");
  // Has to run before the new character is assigned, because it replaces the controller's
  // character as well. It also guarantees the non-null career that is dereferenced below.
  player->ResetData();
  if (!player->totalStats) player->totalStats = std::make_shared<TotalStats>();
  if (!player->playerData) player->playerData = std::make_shared<PlayerData>();

  controller->characterData = data;
  data->isAlive = true;
  // Ids follow the number of games started: with 4 on record the new life gets 5. The count is
  // read before AddCharacter is given this life.
  data->id = player->totalStats->gamesStarted + 1;

  CareerData& career = *controller->careerData;
  int experience = 0;
  // Turns a starting level into experience: level 3 sums the amounts for levels 1 and 2, while
  // level 1 or lower gives 0. The loop must read the level before it is set back to 1 below, and
  // from then on the head start exists only as experience.
  for (int level = 1; level < data->level; ++level) experience += Experience::GetExpForNextLevel(level, career.version);
  career.experience = experience;
  data->level = 1;

  player->totalStats->AddCharacter(*data);
  // Kept in the player data, which ResetData does not replace, so the choice outlives this
  // character.
  player->playerData->preferredGender = data->gender;
  if (DebugBuild()) platform::Debug::Log("Player has " + std::to_string(career.experience) + " exp");
}

void Player::GoToRegionScene(const std::string& loadingText) {
  // The career's region becomes the one loaded, so lastRegion never names a region the player left
  // or one that has no scene.
  const RegionId region = Region::Known(Region::current);
  // Only the loading screen depends on the active scene. The scene itself is loaded in either
  // case, so a call from within the region starts it afresh.
  if (ActiveSceneName() != ToString(region)) LoadingScreen::SetLoading(true, loadingText);
  if (const auto career = GetCareerData()) {
    career->SetRegion(region);
  } else {
    Region::current = region;
  }
  platform::SceneManager::LoadScene(std::string(ToString(region)));
  Game::SetIsPaused(false);
}

void Player::GoToTitleScene(const std::string& loadingText) {
  if (ActiveSceneName() != "MainMenu") LoadingScreen::SetLoading(true, loadingText);
  platform::SceneManager::LoadScene("MainMenu");
  Game::SetIsPaused(false);
}

// Picks the place to resume by the first case that fits: an unclean exit, home, a funeral, a life
// that is over, and last the saved adventure. The order decides overlaps, so a dead character in
// the Funeral state still reaches the funeral.
void Player::ContinueGame() {
  using platform::PlayerSettings;
  // The marker tells of the previous process: only the start-up's resume reads it. A run that has
  // resumed keeps it at 0 until it exits, so a later Continue from the title would read a crash.
  int clean = 1;
  if (!exitMarkerRead_) {
    exitMarkerRead_ = true;
    // The default of 1 makes a missing key count as a clean exit, so a first start is not taken
    // for a crash.
    clean = PlayerSettings::GetInt(kExitGracefullyKey, 1);
  }
  // Written before any scene is loaded: if the process ends from here on without being paused
  // first, the next start finds 0.
  PlayerSettings::SetInt(kExitGracefullyKey, 0);

  const auto playerData = GetPlayerData();
  // A copy, so the resume point stays fixed even if the calls below change the live player data.
  // Without player data, the defaults of PlayerData decide.
  const PlayerData resume = playerData ? *playerData : PlayerData{};
  if (DebugBuild()) {
    platform::Debug::Log("Continuing game, " + std::to_string(resume.lastAdventureId) + "-" +
                         std::to_string(resume.lastScreen) + "-" + std::to_string(resume.lastChoice) + " " +
                         std::string(ToString(resume.playerState)));
  }
  if (clean != 1) {
    // Back to 1 so that the detour happens once. After a killed run left 0, this start goes to the
    // title; should the process end there, the next start reads 1 and resumes normally.
    PlayerSettings::SetInt(kExitGracefullyKey, 1);
    platform::Debug::Log("Did not exit gracefully last time, loading into main menu.");
    GoToTitleScene("Oops.");
    return;
  }
  if (resume.playerState == PlayerData::State::Home) {
    GoToRegionScene("Resuming game...");
    return;
  }
  // Must come before the isAlive test, which would send a dead character to the title menu
  // instead.
  if (resume.playerState == PlayerData::State::Funeral) {
    AdventureManager::SetLastChoice(resume.lastChoice);
    if (ActiveSceneName() != "Funeral-1") LoadingScreen::SetLoading(true, "Obituary");
    platform::SceneManager::LoadScene("Funeral-1");
    Game::SetIsPaused(false);
    return;
  }
  const auto character = GetCharacterData();
  if (!character || !character->isAlive || resume.playerState == PlayerData::State::GameOver) {
    GoToTitleScene("Title Menu");
    return;
  }
  // An empty result means the adventure was restored. With an error the player is taken to the
  // region scene, so a saved position that no longer loads does not block the game.
  const auto error = AdventureManager::LoadFromSave(resume.lastAdventureId, resume.lastScreen, resume.lastChoice);
  if (!error) {
    Game::SetIsPaused(false);
    return;
  }
  GoToRegionScene("Error\nerror\ntrying to recover...");
}

// ---- lifecycle -----------------------------------------------------------------------------

void Player::Awake() { instance_ = platform::Ref<Player>(*this); }

// Sets the instance again because a component can be disabled and enabled without a second Awake.
// If no PlayerController exists yet, the controller reference keeps its earlier value.
void Player::OnEnable() {
  instance_ = platform::Ref<Player>(*this);
  if (PlayerController* c = PlayerController::Instance()) controller = platform::Ref<PlayerController>(*c);
  syncSucceeded_ = platform::EventSubscription<>(SaveManager::SyncSucceeded, [this] { OnSyncSucceeded(); });
  syncFailed_ = platform::EventSubscription<>(SaveManager::SyncFailed, [this] { OnSyncFailed(); });
  syncConflicted_ = platform::EventSubscription<>(SaveManager::SyncConflicted, [this] { OnSyncConflicted(); });
  loggedOut_ = platform::EventSubscription<>(SaveManager::LoggedOut, [this] { OnLoggedOut(); });
  syncedToDifferentSaveInstance_ = platform::EventSubscription<>(SaveManager::SyncedToDifferentSaveInstance,
                                                                  [this] { OnSyncedToDifferentSaveInstance(); });
}

void Player::OnDisable() {
  // The handlers capture this as a plain pointer, so the subscriptions must not outlast the
  // component. OnEnable makes new ones.
  syncSucceeded_.Reset();
  syncFailed_.Reset();
  syncConflicted_.Reset();
  loggedOut_.Reset();
  syncedToDifferentSaveInstance_.Reset();
}

void Player::MarkLifeInForeground() {
  // With the flag set, a later ContinueGame keeps its default of 1 and does not mistake the 0
  // written below for a crash. The next process starts with the flag false and does read that 0.
  exitMarkerRead_ = true;
  platform::PlayerSettings::SetInt(kExitGracefullyKey, 0);
}

// Going to the background counts as a clean exit, since the process may be ended there without
// further notice. The marker is set before SaveData so that the settings write at its end includes
// it; coming back returns it to 0.
void Player::OnApplicationPause(bool paused) {
  if (paused) {
    platform::PlayerSettings::SetInt(kExitGracefullyKey, 1);
    SaveData(false);
  } else {
    platform::PlayerSettings::SetInt(kExitGracefullyKey, 0);
  }
}

// ---- synchronisation events ------------------------------------------------------------------

void Player::OnSyncSucceeded() {
  GameVersion::Update();
  initialSyncDone = true;
}

// A failed attempt also ends the initial synchronisation, so a conflict arriving later asks the
// player instead of reloading unasked.
void Player::OnSyncFailed() { initialSyncDone = true; }

// Clearing initialSyncDone lets the first conflict after another login be settled without a
// question again. The records in memory are not touched.
void Player::OnLoggedOut() {
  isLoaded_ = false;
  initialSyncDone = false;
}

void Player::OnSyncConflicted() {
  DebugLine("Sync conflict");
  GameVersion::Update();
  // Before the first synchronisation is done, and in a scene with build index 0 or 1, the data is
  // reloaded without asking. At index 2, or after an earlier sync, the game pauses and the player
  // has to confirm.
  if (!initialSyncDone && platform::SceneManager::GetActiveScene().buildIndex < 2) {
    LoadData();
    initialSyncDone = true;
    return;
  }
  Game::SetIsPaused(true);
  platform::Ref<Player> self(*this);
  ShowPopup("Save conflict", "Game data has changed, and the game needs to reload.", "RELOAD", [self] {
    DebugLine("Reloading game");
    // The player may be gone by the time the button is pressed, hence the test of the captured
    // reference. Loading precedes the scene change, so the main menu opens on the new data.
    if (self) self->LoadData();
    Game::SetIsPaused(false);
    platform::SceneManager::LoadScene("MainMenu");
  });
  initialSyncDone = true;
}

void Player::OnSyncedToDifferentSaveInstance() {
  platform::Ref<Player> self(*this);
  ShowPopup(
      "Save conflict",
      "You have different game saved on cloud save. Do you wish to keep playing with the save from cloud or on this "
      "device?",
      "Cloud",
      [self] {
        // The local save must be overwritten first, because LoadFromUniSave reads the local one.
        // The "Device" choice needs no reload: the live objects stay and only the remote copy is
        // replaced.
        SaveManager::OverwriteLocalSaveWithRemoteData();
        if (self) self->LoadFromUniSave();
        ShowPopup("Game Loaded", "You will now be taken back to title menu.", "OK",
                  [] { platform::SceneManager::LoadScene("MainMenu"); });
      },
      "Device", [] { SaveManager::OverwriteRemoteSaveWithLocalData(); });
}

}  // namespace kelvard
