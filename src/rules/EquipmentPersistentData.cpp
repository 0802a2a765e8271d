/*
 * Holds one process-wide list of unlocked ids behind a shared pointer that starts out null. The
 * first lookup or unlock loads the first cloud format if nothing was loaded before. InitSyncV2
 * without refresh keeps a list that is already there, so it has to run before any such access, or
 * with refresh set, to attach the save record.
 */
#include "rules/EquipmentPersistentData.h"

#include <algorithm>

#include "core/GameSaveState.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"

namespace kelvard {

namespace {

constexpr const char* kLegacyKey = "equipment_persistence";

// The list; after a current-format load it aliases the save record's own list
// (and keeps that record alive), so an unlock shows in the record at once.
std::shared_ptr<std::vector<std::string>>& UnlockedSlot() {
  static std::shared_ptr<std::vector<std::string>> unlocked;
  return unlocked;
}

// The list kept in the first cloud format's player data; empty when absent.
std::string ReadFirstFormatText() { return SaveManager::GetString(Datastore::PlayerData, kLegacyKey).value_or(""); }

std::vector<std::string>& Loaded() {
  auto& slot = UnlockedSlot();
  // InitSyncV1 leaves a list even when no data is stored, so the dereference below is valid.
  if (!slot) EquipmentPersistentData::InitSyncV1(false);
  return *slot;
}

}  // namespace

bool EquipmentPersistentData::IsLoaded() { return UnlockedSlot() != nullptr; }

bool EquipmentPersistentData::IsUnlocked(const std::string& id) {
  const auto& list = Loaded();
  return std::find(list.begin(), list.end(), id) != list.end();
}

bool EquipmentPersistentData::Unlock(const std::string& id) {
  auto& list = Loaded();
  if (std::find(list.begin(), list.end(), id) != list.end()) return false;
  list.push_back(id);
  return true;
}

// The reference can dangle once a refresh, a migration or Reset replaces the list, so fetch it
// anew instead of keeping it.
std::vector<std::string>& EquipmentPersistentData::GetUnlocks() { return Loaded(); }

std::vector<std::string> EquipmentPersistentData::ParseLegacy(const std::string& text) {
  return text::Split(text, "|", true);
}

void EquipmentPersistentData::InitSyncV1(bool refresh) {
  auto& slot = UnlockedSlot();
  if (slot && !refresh) return;
  slot = std::make_shared<std::vector<std::string>>(ParseLegacy(ReadFirstFormatText()));
}

void EquipmentPersistentData::InitSyncV2(bool refresh) {
  auto& slot = UnlockedSlot();
  if (slot && !refresh) return;
  std::shared_ptr<GameSaveState> record = SaveManager::LocalSave();
  if (record) {
    // Shares ownership of the whole record while pointing at the member inside it; a copied list
    // would keep later unlocks out of the record.
    slot = std::shared_ptr<std::vector<std::string>>(record, &record->persistentEquipment.equipment);
  } else {
    slot = std::make_shared<std::vector<std::string>>();
  }
}

void EquipmentPersistentData::MigrateSaveManager(const LegacySaveReader& reader) {
  // Without the key, both the current list and the save record stay as they are.
  if (!reader.HasString(kLegacyKey)) return;
  const std::vector<std::string> pieces = ParseLegacy(reader.GetString(kLegacyKey));
  UnlockedSlot() = std::make_shared<std::vector<std::string>>(pieces);
  if (std::shared_ptr<GameSaveState> record = SaveManager::LocalSave()) {
    record->persistentEquipment.equipment = pieces;
  }
}

void EquipmentPersistentData::Reset() { UnlockedSlot().reset(); }

}  // namespace kelvard
