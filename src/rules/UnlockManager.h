#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvard {

class LegacySaveReader;
class Perk;

// Perks and hunts locked behind the account's total glory, their unlock-now
// prices and the account's unlocked rows.
class UnlockManager {
 public:
  struct Unlockable {
    enum class ItemType : int { Perk = 0, Equipment = 1, Hunt = 2 };

    std::string id;
    ItemType type = ItemType::Perk;
    int minGlory = 0;
    std::string unlockTitle;
    std::string unlockText;

    Unlockable() = default;
    Unlockable(ItemType type, std::string id, int threshold, bool personality = false);

    bool operator==(const Unlockable& other) const { return id == other.id && type == other.type; }
  };
  using ItemType = Unlockable::ItemType;

  static UnlockManager& Instance();
  // Replaces the one manager by a fresh one with the whole table locked (tests, new accounts).
  static void Reset();

  // The rows unlocked for the account; the save writes these.
  static std::vector<Unlockable>& Unlocks();
  static void SetUnlocks(std::vector<Unlockable> unlocks);
  const std::vector<Unlockable>& lockedItems() const { return lockedItems_; }
  // The full table in its order.
  static std::vector<Unlockable> MakeTable();

  static bool IsLockedPerk(const std::string& perkId, int totalGlory);
  static bool IsLockedPerk(const Perk* perk, int totalGlory);
  static bool IsLockedhunt(const std::string& huntId, int totalGlory);
  static int GetPerkPrice(const std::string& perkId, int totalGlory);
  static int GetHuntPrice(const std::string& huntId, int totalGlory);
  static std::string GetPerkLockText(const std::string& perkId, int totalGlory);
  static void UnlockPerk(const std::string& perkId);
  static void UnlockHunt(const std::string& huntId);
  static void CheckUnlocks(int totalGlory);
  static int TierToLevel(int tier);

  int GetItemPrice(ItemType type, const std::string& id, int totalGlory) const;
  int GetEpicPointUnlockPrice(const Unlockable& row, int totalGlory) const;
  const Unlockable* GetLockedItem(ItemType type, const std::string& id) const;
  std::string GetLockedText(const Unlockable& row, int totalGlory) const;
  bool CheckLockedPerk(const std::string& perkId, int totalGlory) const;
  bool CheckLockedHunt(const std::string& huntId, int totalGlory) const;
  void CheckAllUnlocks(int totalGlory);
  bool DirectUnlockPerk(const std::string& perkId);
  bool DirectUnlockHunt(const std::string& huntId);
  bool DirectUnlockItem(const Unlockable& row);

  // Reads the older text form ("type:id;type:id").
  void Load(const std::string& text);
  // Reads the first cloud format's unlocks.
  void LoadSyncV1();
  // Replaces the manager by one built from an old slot file.
  static void InitFromLegacy(const LegacySaveReader& reader);

  bool IsUnlockedId(const std::string& id) const;

 private:
  UnlockManager();

  std::vector<Unlockable> lockedItems_;
  std::vector<Unlockable> unlocks_;
  std::string image_;  // picture resource of the unlock banner
};

}  // namespace kelvard
