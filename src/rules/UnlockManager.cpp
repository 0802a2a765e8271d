/*
 * Keeps one manager whose rows move from a locked list to an unlocked list, and answers lock,
 * price and text questions from both. The static calls fetch that manager through Instance, which
 * builds it on first use and loads the first cloud format's unlocks. Queries look at the unlocked
 * ids first and then compare the caller's total glory with the row's threshold. Rows move when
 * glory reaches the threshold, on a direct unlock, or when saved text is loaded. Perk rows take
 * their texts from the perk data while the table is built, so perks must be loaded before the
 * manager is made.
 */
#include "rules/UnlockManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/GameVersion.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "presentation/OverlayMessageManager.h"
#include "rules/Perk.h"

namespace kelvard {

namespace {

// A function-local static is created on first use, so it does not depend on the order in which
// other files' statics are set up.
std::unique_ptr<UnlockManager>& InstanceSlot() {
  static std::unique_ptr<UnlockManager> instance;
  return instance;
}

constexpr const char* kLegacyUnlocksKey = "unlocked_items";

// In these scenes DirectUnlockItem still moves the row but shows no message.
bool IsStartupScene(const std::string& name) {
  return name == "Splash" || name == "GameLoader" || name == "MainMenu";
}

// The unlocks kept in the first cloud format's player data; empty when absent.
std::string ReadFirstFormatUnlocks() {
  return SaveManager::GetString(Datastore::PlayerData, kLegacyUnlocksKey).value_or("");
}

}  // namespace

// The texts are built once, here, and do not follow later changes to the perk data. Hunt rows
// return early with both texts empty, which fits DirectUnlockItem showing no banner for hunts.
UnlockManager::Unlockable::Unlockable(ItemType type_, std::string id_, int threshold, bool personality)
    : id(std::move(id_)), type(type_), minGlory(threshold) {
  if (type != ItemType::Perk) return;
  unlockTitle = personality ? "New personality unlocked!" : "New perk unlocked!";
  const Perk* perk = Perk::Find(id);
  // A row whose perk is missing keeps an empty text; the lock itself still works.
  if (!perk) return;
  unlockText = perk->name + "\n";
  // A tier 2 perk with a required perk reads "Requires level 4, " and that perk's name; at tier 1
  // it reads "Requires " and the name.
  if (perk->tier > 1) unlockText += "Requires level " + std::to_string(TierToLevel(perk->tier));
  if (!perk->requiredPerks.empty()) {
    unlockText += perk->tier > 1 ? ", " : "Requires ";
    // Names just the first required perk, and falls back to its raw id when that perk is not
    // found.
    const Perk* required = Perk::Find(perk->requiredPerks.front());
    unlockText += required ? required->name : perk->requiredPerks.front();
  }
}

std::vector<UnlockManager::Unlockable> UnlockManager::MakeTable() {
  using T = ItemType;
  struct Row {
    T type;
    const char* id;
    int glory;
    bool personality;
  };
  // The personality flag only picks the title. Rows are not sorted by glory, since the last two go
  // back to 10000 and 105000, so a search must not stop at the first higher threshold. An id can
  // repeat: power_of_self stands at 1050000 and 1250000, and GetLockedItem returns the earlier row
  // while both are locked.
  static constexpr Row kRows[] = {
      {T::Perk, "hunter", 5000, false},
      {T::Perk, "impulsive", 7500, true},
      {T::Perk, "cornering_the_quarry", 10000, false},
      {T::Perk, "trader", 15000, false},
      {T::Perk, "elk_skiier", 20000, false},
      {T::Perk, "loner", 25000, true},
      {T::Perk, "well_dressed", 30000, false},
      {T::Perk, "warrior", 35000, false},
      {T::Perk, "bearsoul", 40000, false},
      {T::Perk, "friendly", 45000, true},
      {T::Perk, "superior_skills", 50000, false},
      {T::Perk, "noble_elk", 55000, false},
      {T::Perk, "honor_code", 60000, false},
      {T::Perk, "selfish", 65000, true},
      {T::Perk, "good_with_money", 70000, false},
      {T::Perk, "noble_bear", 75000, false},
      {T::Perk, "knows_all_the_tricks", 80000, false},
      {T::Perk, "stable", 85000, true},
      {T::Perk, "fruits_of_practice", 90000, false},
      {T::Perk, "noble_eagle", 95000, false},
      {T::Perk, "eagle_eyes", 100000, false},
      {T::Perk, "moody", 110000, true},
      {T::Perk, "respect_among_peers", 120000, false},
      {T::Perk, "last_of_a_lost_clan", 130000, false},
      {T::Perk, "fartravelled", 140000, false},
      {T::Perk, "impetuous", 150000, false},
      {T::Perk, "thief", 160000, false},
      {T::Perk, "isolated", 170000, false},
      {T::Perk, "mighty_elk_ancestor", 180000, false},
      {T::Perk, "loved_by_all", 190000, false},
      {T::Perk, "mighty_bear_ancestor", 200000, false},
      {T::Hunt, "bear", 210000, false},
      {T::Perk, "no_mercy", 215000, false},
      {T::Perk, "mighty_eagle_ancestor", 230000, false},
      {T::Perk, "consistent_to_a_fault", 245000, false},
      {T::Perk, "mighty_ancestor", 260000, false},
      {T::Perk, "unpredictable", 275000, false},
      {T::Perk, "elkmind", 290000, false},
      {T::Perk, "no_patience", 310000, false},
      {T::Perk, "bearmind", 330000, false},
      {T::Perk, "lone_wolf", 350000, false},
      {T::Perk, "eaglemind", 370000, false},
      {T::Perk, "no_ill_feelings", 390000, false},
      {T::Perk, "pilgrim", 410000, false},
      {T::Perk, "nees_of_one", 430000, false},
      {T::Perk, "firm_as_rock", 450000, false},
      {T::Perk, "bouts_of_mania", 470000, false},
      {T::Perk, "shaman", 490000, false},
      {T::Perk, "better_do_than_worry", 515000, false},
      {T::Perk, "warrior_of_the_cross", 540000, false},
      {T::Perk, "free_spirit", 565000, false},
      {T::Perk, "banish_the_shadows", 590000, false},
      {T::Perk, "gracious_winner", 620000, false},
      {T::Perk, "evil_eye", 650000, false},
      {T::Perk, "heart_of_stone", 680000, false},
      {T::Perk, "divine_light", 710000, false},
      {T::Perk, "dauntless", 740000, false},
      {T::Perk, "sign_from_god", 770000, false},
      {T::Perk, "illtempered", 800000, false},
      {T::Perk, "possessed_by_lempo", 840000, false},
      {T::Perk, "jolly_fellow", 880000, false},
      {T::Perk, "chose_one", 920000, false},
      {T::Perk, "action_before_thought", 960000, false},
      {T::Perk, "legendary_hunter", 1000000, false},
      {T::Perk, "power_of_self", 1050000, false},
      {T::Perk, "legendary_warrior", 1100000, false},
      {T::Perk, "absorbed_in_group", 1150000, false},
      {T::Perk, "legendary_smith", 1200000, false},
      {T::Perk, "power_of_self", 1250000, false},
      {T::Perk, "legendary_farmer", 1300000, false},
      {T::Perk, "mountainheart", 1350000, false},
      {T::Perk, "legendary_fisher", 1400000, false},
      {T::Perk, "stormheart", 1450000, false},
      {T::Perk, "legendary_thief", 1500000, false},
      {T::Perk, "legendary_trader", 1550000, false},
      {T::Perk, "runesinger_of_might", 2000000, false},
      {T::Hunt, "Tier1", 10000, false},
      {T::Hunt, "Beaver", 105000, false},
  };
  std::vector<Unlockable> table;
  table.reserve(std::size(kRows));
  for (const Row& row : kRows) table.emplace_back(row.type, row.id, row.glory, row.personality);
  return table;
}

UnlockManager::UnlockManager() : lockedItems_(MakeTable()), image_("AdventureScreens/tree_of_life_64") {}

UnlockManager& UnlockManager::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) {
    slot.reset(new UnlockManager());
    // The slot is already filled at this point, so a call to Instance during the load would get
    // this manager and not build a second one.
    slot->LoadSyncV1();
  }
  return *slot;
}

// The next Instance call finds the slot filled and therefore does not load the first-format
// unlocks. References and row pointers taken from the old manager are dead after this.
void UnlockManager::Reset() { InstanceSlot().reset(new UnlockManager()); }

std::vector<UnlockManager::Unlockable>& UnlockManager::Unlocks() { return Instance().unlocks_; }

// Leaves lockedItems_ as it is, so a row can then be in both lists. That is why the lock checks
// ask IsUnlockedId first and CheckAllUnlocks filters against unlocks_.
void UnlockManager::SetUnlocks(std::vector<Unlockable> unlocks) { Instance().unlocks_ = std::move(unlocks); }

// Compares ids without the type. This holds because no id in the table serves both a perk and a
// hunt; a new row that broke this would be opened by the other one's unlock.
bool UnlockManager::IsUnlockedId(const std::string& id) const {
  return std::any_of(unlocks_.begin(), unlocks_.end(), [&](const Unlockable& u) { return u.id == id; });
}

// The pointer refers into lockedItems_, so it must not be used after an unlock or Load has erased
// rows.
const UnlockManager::Unlockable* UnlockManager::GetLockedItem(ItemType type, const std::string& id) const {
  auto it = std::find_if(lockedItems_.begin(), lockedItems_.end(),
                         [&](const Unlockable& row) { return row.type == type && row.id == id; });
  return it == lockedItems_.end() ? nullptr : &*it;
}

// An id without a row counts as open, and so does a row whose threshold is reached but which
// CheckAllUnlocks has not moved yet. The hunter row, at 5000, is locked at 4999 glory and open at
// 5000.
bool UnlockManager::CheckLockedPerk(const std::string& perkId, int totalGlory) const {
  if (IsUnlockedId(perkId)) return false;
  const Unlockable* row = GetLockedItem(ItemType::Perk, perkId);
  return row && totalGlory < row->minGlory;
}

bool UnlockManager::CheckLockedHunt(const std::string& huntId, int totalGlory) const {
  if (IsUnlockedId(huntId)) return false;
  const Unlockable* row = GetLockedItem(ItemType::Hunt, huntId);
  return row && totalGlory < row->minGlory;
}

// One unit of price for each started 4000 of missing glory. For a threshold of 5000, 0 glory
// leaves 5000 missing, or 1.25, which rounds up to 2; 1000 glory leaves exactly 4000 and costs 1.
int UnlockManager::GetEpicPointUnlockPrice(const Unlockable& row, int totalGlory) const {
  const int missing = row.minGlory - totalGlory;
  if (missing <= 0) return 0;
  return static_cast<int>(std::ceil(static_cast<float>(missing) / 4000.0f));
}

// A price of 0 can mean that the id is unlocked, that it has no row, or that its threshold is
// reached; it does not tell these apart.
int UnlockManager::GetItemPrice(ItemType type, const std::string& id, int totalGlory) const {
  if (IsUnlockedId(id)) return 0;
  const Unlockable* row = GetLockedItem(type, id);
  return row ? GetEpicPointUnlockPrice(*row, totalGlory) : 0;
}

std::string UnlockManager::GetLockedText(const Unlockable& row, int totalGlory) const {
  if (row.minGlory - totalGlory <= 0) return std::string();
  return "LOCKED.\n" + std::to_string(totalGlory) + " / " + std::to_string(row.minGlory) +
         " Glory\nUnlock Now Price: \u20ac" + std::to_string(GetEpicPointUnlockPrice(row, totalGlory));
}

// Moves one row to the unlocked list whatever the glory; the threshold is tested by
// CheckAllUnlocks before it calls this. Returns false and changes nothing when the id is already
// unlocked.
bool UnlockManager::DirectUnlockItem(const Unlockable& row) {
  if (IsUnlockedId(row.id)) return false;
  const Unlockable unlocked = row;  // the row may live in lockedItems_
  if (!IsStartupScene(platform::SceneManager::GetActiveScene().name) && unlocked.type != ItemType::Hunt) {
    OverlayMessageManager::ShowMessage(unlocked.unlockTitle, unlocked.unlockText, image_);
  }
  // Looks for the very row passed in by address, which picks the right one when an id repeats. A
  // caller's copy has another address, so the search then falls back to equal id and type.
  auto it = std::find_if(lockedItems_.begin(), lockedItems_.end(), [&](const Unlockable& r) { return &r == &row; });
  if (it == lockedItems_.end()) it = std::find(lockedItems_.begin(), lockedItems_.end(), unlocked);
  if (it != lockedItems_.end()) lockedItems_.erase(it);
  unlocks_.push_back(unlocked);
  return true;
}

// False covers both an id with no locked row and one that is already unlocked.
bool UnlockManager::DirectUnlockPerk(const std::string& perkId) {
  const Unlockable* row = GetLockedItem(ItemType::Perk, perkId);
  return row && DirectUnlockItem(*row);
}

bool UnlockManager::DirectUnlockHunt(const std::string& huntId) {
  const Unlockable* row = GetLockedItem(ItemType::Hunt, huntId);
  return row && DirectUnlockItem(*row);
}

void UnlockManager::CheckAllUnlocks(int totalGlory) {
  // Due rows are copied first, because DirectUnlockItem erases from lockedItems_ and would
  // invalidate the loop over it.
  std::vector<Unlockable> due;
  for (const Unlockable& row : lockedItems_) {
    if (row.minGlory <= totalGlory && std::find(unlocks_.begin(), unlocks_.end(), row) == unlocks_.end()) {
      due.push_back(row);
    }
  }
  for (const Unlockable& row : due) DirectUnlockItem(row);
}

// Moves the rows named in the text without showing a message. "0:hunter;2:bear" unlocks the perk
// hunter and the hunt bear. A malformed entry is skipped and the rest are still read; a
// well-formed one with no locked row changes nothing, so repeating an entry adds no second copy.
void UnlockManager::Load(const std::string& text) {
  for (const std::string& entry : text::Split(text, ";", true)) {
    const std::vector<std::string> pieces = text::Split(entry, ":", true);
    const std::optional<int> type = pieces.size() == 2 ? text::ParseInt(pieces[0]) : std::nullopt;
    if (!type || *type < 0 || *type > static_cast<int>(ItemType::Hunt)) {
      if (GameVersion::ShouldDebug()) platform::Debug::LogWarning("Failed to load unlock item with data " + entry);
      continue;
    }
    const auto itemType = static_cast<ItemType>(*type);
    const std::string& id = pieces[1];
    // Goes on after a match, so a repeated id has its rows moved together. The iterator is taken
    // from erase, since the old one is no longer valid.
    for (auto it = lockedItems_.begin(); it != lockedItems_.end();) {
      if (it->type == itemType && it->id == id) {
        unlocks_.push_back(*it);
        it = lockedItems_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void UnlockManager::LoadSyncV1() { Load(ReadFirstFormatUnlocks()); }

void UnlockManager::InitFromLegacy(const LegacySaveReader& reader) {
  // Built and loaded aside, then put in the slot, so the old manager stays in place until the new
  // one is complete. Going round Instance also keeps the first cloud format's unlocks out of it.
  std::unique_ptr<UnlockManager> manager(new UnlockManager());
  manager->Load(reader.GetString(kLegacyUnlocksKey));
  InstanceSlot() = std::move(manager);
}

// ---- static entry points ------------------------------------------------------------------

bool UnlockManager::IsLockedPerk(const std::string& perkId, int totalGlory) {
  return Instance().CheckLockedPerk(perkId, totalGlory);
}

// A null perk counts as not locked.
bool UnlockManager::IsLockedPerk(const Perk* perk, int totalGlory) {
  return perk && IsLockedPerk(perk->id, totalGlory);
}

bool UnlockManager::IsLockedhunt(const std::string& huntId, int totalGlory) {
  return Instance().CheckLockedHunt(huntId, totalGlory);
}

int UnlockManager::GetPerkPrice(const std::string& perkId, int totalGlory) {
  return Instance().GetItemPrice(ItemType::Perk, perkId, totalGlory);
}

int UnlockManager::GetHuntPrice(const std::string& huntId, int totalGlory) {
  return Instance().GetItemPrice(ItemType::Hunt, huntId, totalGlory);
}

// Empty when the perk is unlocked, has no row or has reached its threshold.
std::string UnlockManager::GetPerkLockText(const std::string& perkId, int totalGlory) {
  UnlockManager& manager = Instance();
  if (manager.IsUnlockedId(perkId)) return std::string();
  const Unlockable* row = manager.GetLockedItem(ItemType::Perk, perkId);
  return row ? manager.GetLockedText(*row, totalGlory) : std::string();
}

void UnlockManager::UnlockPerk(const std::string& perkId) { Instance().DirectUnlockPerk(perkId); }

void UnlockManager::UnlockHunt(const std::string& huntId) { Instance().DirectUnlockHunt(huntId); }

void UnlockManager::CheckUnlocks(int totalGlory) { Instance().CheckAllUnlocks(totalGlory); }

// Tier 4 and values outside 1 to 4 give 13.
int UnlockManager::TierToLevel(int tier) {
  switch (tier) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 8;
    default: return 13;
  }
}

}  // namespace kelvard
