#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/OpponentContainerList.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "core/VersionInfo.h"
#include "platform/json/Json.h"
#include "platform/json/JsonWriter.h"
#include "rules/UnlockManager.h"

namespace kelvard {

struct UnlockedItemsContainer {
  std::vector<UnlockManager::Unlockable> unlocks;
};

struct PersistentEquipmentContainer {
  std::vector<std::string> equipment;
};

struct PriorityMessageReadContainer {
  std::vector<std::string> read;
};

struct PriorityMessageConsumedContainer {
  std::vector<std::string> consumed;
};

struct PromoCodesConsumedContainer {
  std::vector<std::string> consumed;
};

// The one saved-game record. Its four main records are shared with the live
// game: after a save or a load they are the very objects the player facade
// and the controller hold.
class GameSaveState {
 public:
  std::string guid;
  std::shared_ptr<CareerData> careerData = std::make_shared<CareerData>();
  std::shared_ptr<PlayerData> playerData = std::make_shared<PlayerData>();
  std::shared_ptr<TotalStats> totalStats = std::make_shared<TotalStats>();
  std::shared_ptr<CharacterData> characterData = std::make_shared<CharacterData>();
  UnlockedItemsContainer unlocks;
  PersistentEquipmentContainer persistentEquipment;
  PriorityMessageReadContainer readMessages;
  PriorityMessageConsumedContainer consumedMessageActions;
  PromoCodesConsumedContainer consumedPromoCodes;
  OpponentContainerList opponents;
  std::string lastDevice;
  std::string completedAchievements;
  std::string completedAchievementParts;
  // The purchases of the store whose credit this save holds, by transaction id:
  // a purchase handed over again is never credited twice.
  std::vector<std::string> creditedPurchases;
  std::shared_ptr<VersionInfo> versionInfo = std::make_shared<VersionInfo>();

  // The record's text; the same record always gives the same text.
  std::string ToJson() const;
  // None for an empty text; throws platform::JsonError for anything that is
  // not a saved game.
  static std::shared_ptr<GameSaveState> FromJson(const std::string& text);

  int TotalGlory() const { return totalStats ? totalStats->totalGlory : 0; }
};

void to_json(platform::Json& j, const GameSaveState& s);
void from_json(const platform::Json& j, GameSaveState& s);

// The saved game's text written straight from the records (what ToJson
// uses); each gives the same text as Dump of the record's to_json tree.
void WriteJson(platform::json::JsonWriter& w, const GameSaveState& s);
void WriteJson(platform::json::JsonWriter& w, const CareerData& c);

}  // namespace kelvard
