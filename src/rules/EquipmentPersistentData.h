#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kelvard {

class LegacySaveReader;

// The account-wide list of unlocked item and outfit ids; every new character
// starts owning them.
class EquipmentPersistentData {
 public:
  static bool IsUnlocked(const std::string& id);
  // True when the id was added, false when it was already there.
  static bool Unlock(const std::string& id);
  // The list itself; after InitSyncV2 it is the save record's own list.
  static std::vector<std::string>& GetUnlocks();
  static bool IsLoaded();

  static void InitSyncV1(bool refresh);
  static void InitSyncV2(bool refresh);
  // Takes the list from an old slot file.
  static void MigrateSaveManager(const LegacySaveReader& reader);
  // Splits the older text form (ids joined by "|", empty pieces dropped).
  static std::vector<std::string> ParseLegacy(const std::string& text);
  // Forgets the list (a new account, tests).
  static void Reset();
};

}  // namespace kelvard
