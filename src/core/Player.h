#pragma once

#include <memory>
#include <string>

#include "career/Adventure.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class CareerData;
class CharacterData;
class CombatStats;
class PlayerController;
class PlayerData;
class TotalStats;

// The one place through which the game reaches the current life and the
// account-wide records. Lives on the persistent "GameManager".
class Player : public platform::Component {
 public:
  static constexpr const char* kExitGracefullyKey = "ExitGracefully";

  std::shared_ptr<PlayerData> playerData;
  std::shared_ptr<CombatStats> combatStats;
  std::shared_ptr<TotalStats> totalStats;
  platform::Ref<PlayerController> controller;

  bool IsLoaded() const { return isLoaded_; }

  // ---- records ----
  static Player* Instance();
  static std::shared_ptr<CharacterData> GetCharacterData();
  static std::shared_ptr<CareerData> GetCareerData();
  static std::shared_ptr<PlayerData> GetPlayerData();

  // ---- questions ----
  static bool HasMemory(const std::string& memory);
  static bool HasPerk(const std::string& perkId);
  static bool HasTag(Adventure::Tag tag, int count = 1);
  static bool HasMoney(int amount);

  // ---- payments and gains ----
  static bool PaySilver(int amount);
  static bool PayEpic(int amount);
  static void AddEpic(int amount);
  static void AddMoney(int amount);
  static void AddGlory(int amount);

  // ---- saving and loading ----
  static void Save();
  void SaveData(bool sync);
  static void Load();
  // The load chain: older formats first, then the current record.
  void LoadData();
  // Reads the current saved-game record into the live objects.
  void LoadFromUniSave();
  // The two older formats, read once and converted; true when it took place.
  bool LoadFromLegacySave(bool force);
  bool LoadFromSyncSave1();

  // ---- life and death ----
  void Die(int deathGlory);
  static void SetNewCharacter(std::shared_ptr<CharacterData> data);
  void ResetData();
  void EraseCareerData();
  static void ContinueGame();
  // A life begun in this process (from creation): from now on the game runs in
  // the foreground with a life, so a kill is owned up to at the next start, and
  // no later Continue of this process reads the marker an earlier one left.
  static void MarkLifeInForeground();

  // A new run: the next load counts the session again.
  static void ResetRun() {
    sessionCounted_ = false;
    exitMarkerRead_ = false;
    instance_.Reset();
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnSyncSucceeded();
  void OnSyncFailed();
  void OnSyncConflicted();
  void OnLoggedOut();
  void OnSyncedToDifferentSaveInstance();

  static bool FirstFormatReadable();
  static void GoToRegionScene(const std::string& loadingText);
  static void GoToTitleScene(const std::string& loadingText);

  bool isLoaded_ = false;
  bool initialSyncDone = false;
  platform::EventSubscription<> syncSucceeded_;
  platform::EventSubscription<> syncFailed_;
  platform::EventSubscription<> syncConflicted_;
  platform::EventSubscription<> loggedOut_;
  platform::EventSubscription<> syncedToDifferentSaveInstance_;

  static inline platform::Ref<Player> instance_;
  // The run is counted once, at the first load of the process.
  static inline bool sessionCounted_ = false;
  // The clean-exit marker is read by the first ContinueGame of the process only.
  static inline bool exitMarkerRead_ = false;
};

}  // namespace kelvard
