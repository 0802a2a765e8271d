/*
 * Holds the table of home buildings and answers questions about their slots, prices and effects,
 * and stands their models in the home scene. The id maps and lists are built from that one table
 * on first use and then shared. The component takes its anchors from the scene fields, and on
 * Start gives the character the default buildings before it places a model for each building
 * owned. Buildings themselves are perks kept in the character's homeUpgrades, so the scene objects
 * only mirror that list.
 */
#include "rules/HomeUpgrade.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "career/Region.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "presentation/OutlineCMFindRenderer.h"

namespace kelvard {

KELVARD_COMPONENT(HomeUpgrade);

namespace {

// One building: the slot it occupies and what it costs. The slot map, the price map and the id
// list all derive from these rows, so a new building needs just one entry here.
struct BuildingRow {
  const char* id;
  HomeUpgrade::UpgradeSlot slot;
  int price;  // -1: not sold
};

using S = HomeUpgrade::UpgradeSlot;
// The order of the rows is the order buildingIds() returns. Each id must be unique, since the maps
// keep the first row of an id while the list would repeat it.
constexpr BuildingRow kBuildings[] = {
    {"home_main_0", S::MainBuilding, 0},
    {"home_main_1", S::MainBuilding, 150},
    {"home_main_2", S::MainBuilding, 350},
    {"home_main_3", S::MainBuilding, 850},
    {"home_animals_0", S::Animals, 0},
    {"home_animals_1", S::Animals, 140},
    {"home_animals_2", S::Animals, 300},
    {"home_animals_3", S::Animals, 600},
    {"home_food_storage_1", S::FoodStorage, 80},
    {"home_food_storage_2", S::FoodStorage, 200},
    {"home_gate_0", S::Gate, 0},
    {"home_gate_1", S::Gate, 250},
    {"home_hunting_1", S::HuntingWorkshop, 170},
    {"home_hunting_2", S::HuntingWorkshop, 400},
    {"home_storage_1", S::Storage, 200},
    {"home_workshop_1", S::Workshop, 140},
    {"home_workshop_2", S::Workshop, 310},
    {"home_workshop_3", S::Workshop, 700},
    {"home_worship_christian_1", S::Worship, 120},
    {"home_worship_christian_2", S::Worship, 350},
    {"home_worship_christian_3", S::Worship, 900},
    {"home_worship_pagan_1", S::Worship, 120},
    {"home_worship_pagan_2", S::Worship, 300},
    {"home_worship_pagan_3", S::Worship, 700},
    {"home_worship_worldly_1", S::Worship, 170},
    {"home_worship_worldly_2", S::Worship, 350},
    {"home_fountain_of_youth", S::Worship, -1},
};

// Effects whose strength is a fraction, so that 0.15 reads as 15%. SummaryText prints the others
// as plain rounded numbers.
bool IsPercentEffect(Perk::EffectType type) {
  using E = Perk::EffectType;
  return type == E::DeathGlory || type == E::CombatGlory || type == E::DefenseRecovery || type == E::Speed ||
         type == E::StaminaRecovery || type == E::AllGlory || type == E::Money || type == E::TitleGlory;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool HasBuilding(const CharacterData& character, const std::string& id) {
  return std::any_of(character.homeUpgrades.begin(), character.homeUpgrades.end(),
                     [&](const Perk& b) { return b.id == id; });
}

}  // namespace

// The names follow the numeric order of UpgradeSlot. ApplyFields builds scene field names from
// them, so renaming one here cuts its slot off from the scene data.
std::string_view ToString(HomeUpgrade::UpgradeSlot slot) {
  static constexpr std::array<std::string_view, HomeUpgrade::kSlotCount> kNames{
      "Undefined", "MainBuilding", "Animals", "FoodStorage", "Gate", "HuntingWorkshop", "Workshop", "Worship", "Storage"};
  const int i = static_cast<int>(slot);
  return i >= 0 && i < HomeUpgrade::kSlotCount ? kNames[static_cast<std::size_t>(i)] : "Unknown";
}

const std::map<std::string, HomeUpgrade::UpgradeSlot>& HomeUpgrade::slotsById() {
  static const std::map<std::string, UpgradeSlot> table = [] {
    std::map<std::string, UpgradeSlot> m;
    for (const BuildingRow& row : kBuildings) m.emplace(row.id, row.slot);
    return m;
  }();
  return table;
}

// A price of 0 is kept as a real price, while rows with -1 are left out. That is how
// GetUpgradeCost tells a free building from one that is not sold.
const std::map<std::string, int>& HomeUpgrade::upgradeCosts() {
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> m;
    for (const BuildingRow& row : kBuildings) {
      if (row.price >= 0) m.emplace(row.id, row.price);
    }
    return m;
  }();
  return table;
}

const std::vector<std::string>& HomeUpgrade::buildingIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    for (const BuildingRow& row : kBuildings) v.emplace_back(row.id);
    return v;
  }();
  return ids;
}

const std::array<std::string, 3>& HomeUpgrade::defaultBuildingIds() {
  static const std::array<std::string, 3> ids{"home_main_0", "home_gate_0", "home_animals_0"};
  return ids;
}

// Unknown ids give Undefined instead of failing, so callers that index by slot check slotsById()
// first.
HomeUpgrade::UpgradeSlot HomeUpgrade::GetSlot(const std::string& buildingId) {
  const auto& table = slotsById();
  auto it = table.find(buildingId);
  return it == table.end() ? UpgradeSlot::Undefined : it->second;
}

std::optional<int> HomeUpgrade::GetUpgradeCost(const std::string& buildingId) {
  const auto& table = upgradeCosts();
  auto it = table.find(buildingId);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::vector<Perk> HomeUpgrade::GetDefaultBuildings() {
  std::vector<Perk> buildings;
  for (const std::string& id : defaultBuildingIds()) {
    // A default id without a perk definition is skipped, so the result can hold fewer than three
    // buildings.
    if (auto perk = Perk::Get(id)) buildings.push_back(std::move(*perk));
  }
  return buildings;
}

void HomeUpgrade::GiveDefaultBuildings(CharacterData& character) {
  for (const Perk& building : GetDefaultBuildings()) {
    // The check goes by exact id, so a default building the character already has is not added
    // again.
    if (!HasBuilding(character, building.id)) character.AddHomeUpgrade(building);
  }
}

// True only when something can be built in a slot that is still empty. A better building for an
// occupied slot does not count here; BuildingHasUpgradeAvailable covers that case.
bool HomeUpgrade::NewBuildingsAvailable(const CharacterData& character) {
  for (const Perk* available : Perk::GetAvailableBuildingPerkList(character)) {
    const UpgradeSlot slot = GetSlot(available->id);
    const bool slotTaken = std::any_of(character.homeUpgrades.begin(), character.homeUpgrades.end(),
                                       [&](const Perk& built) { return GetSlot(built.id) == slot; });
    if (!slotTaken) return true;
  }
  return false;
}

// Any available building in the same slot counts as an upgrade. Tiers are not compared, so the
// answer rests wholly on what Perk::GetAvailableBuildingPerkList offers this character.
bool HomeUpgrade::BuildingHasUpgradeAvailable(const CharacterData& character, const Perk& building) {
  const UpgradeSlot slot = GetSlot(building.id);
  const auto available = Perk::GetAvailableBuildingPerkList(character);
  return std::any_of(available.begin(), available.end(), [&](const Perk* p) { return GetSlot(p->id) == slot; });
}

namespace {

// Adds up the strengths by effect type and joins them in the order the types first appear. Two
// Speed buildings of 0.05 and 0.10 become one entry ending in "+15%". A vector is used instead of
// a map to keep that order, and an empty list gives an empty text.
std::string SummaryText(const std::vector<const Perk*>& buildings) {
  std::vector<std::pair<Perk::EffectType, float>> sums;
  for (const Perk* building : buildings) {
    auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == building->effectType; });
    if (it == sums.end()) {
      sums.emplace_back(building->effectType, building->strength);
    } else {
      it->second += building->strength;
    }
  }
  std::string text;
  for (const auto& [type, sum] : sums) {
    if (!text.empty()) text += ", ";
    text += Perk::GetEffectTypeTitle(type) + " +";
    // Rounding happens after the summing, so small fractions from several buildings are not lost
    // one by one.
    if (IsPercentEffect(type)) {
      text += std::to_string(platform::math::RoundToInt(sum * 100.0f)) + "%";
    } else {
      text += std::to_string(platform::math::RoundToInt(sum));
    }
  }
  return text;
}

}  // namespace

// Counts every building that has an effect, whether or not its conditions hold. The pointers lead
// into the caller's vector and are used only during this call.
std::string HomeUpgrade::MakeHomeUpgradePerkText(const std::vector<Perk>& buildings) {
  std::vector<const Perk*> counted;
  for (const Perk& b : buildings) {
    if (b.effectType != Perk::EffectType::None) counted.push_back(&b);
  }
  return SummaryText(counted);
}

// Counts only the buildings whose effect is active for this character before a fight with this
// opponent. No adventure tags are passed on to that check.
std::string HomeUpgrade::MakeHomeUpgradePerkText(const CharacterData& character, const std::vector<Perk>& buildings,
                                                 const CharacterData* opponent) {
  std::vector<const Perk*> counted;
  for (const Perk& b : buildings) {
    if (b.effectType == Perk::EffectType::None) continue;
    if (!Perk::IsActiveBeforeCombat(b, character, opponent, nullptr)) continue;
    counted.push_back(&b);
  }
  return SummaryText(counted);
}

// ---- the component -------------------------------------------------------------------------

void HomeUpgrade::ApplyFields(const platform::SceneFields& fields) {
  // Scene data names one anchor ("anchor" + slot name) and the building first
  // standing in each slot ("building" + slot name).
  for (int i = 1; i < kSlotCount; ++i) {
    // Slot 0 is Undefined and has no scene fields, so the loop starts at 1. Slot 3, for example,
    // reads "anchorFoodStorage" and "buildingFoodStorage", and a field that is missing leaves its
    // entry as it was.
    const std::string slotName(ToString(static_cast<UpgradeSlot>(i)));
    if (platform::GameObject* anchor = fields.ObjectRef("anchor" + slotName)) buildingSlotPositions[i] = anchor;
    if (platform::GameObject* standing = fields.ObjectRef("building" + slotName)) mainBuildingObjects[i] = standing;
  }
}

// The component enabled last becomes the shared instance.
void HomeUpgrade::OnEnable() { instance_ = this; }

void HomeUpgrade::OnDisable() {
  // Clears the pointer only if it is still this object's, so disabling an older component does not
  // drop a newer one that has taken over.
  if (instance_ == this) instance_ = nullptr;
}

void HomeUpgrade::Start() {
  if (Region::current != RegionId::Home) return;
  std::shared_ptr<CharacterData> character = Player::GetCharacterData();
  if (!character) return;
  GiveDefaultBuildings(*character);
  // The loop runs over a copy taken after the defaults were added, so those get models too and
  // later changes to the character's list cannot disturb it.
  const std::vector<Perk> buildings = character->homeUpgrades;
  for (const Perk& building : buildings) SetBuildingObject(building.id);
}

platform::GameObject* HomeUpgrade::GetCurrentBuildingObject(UpgradeSlot slot) const {
  const auto i = static_cast<std::size_t>(slot);
  // One comparison covers both ends of the range, because a negative slot value turns into a huge
  // unsigned index.
  return i < mainBuildingObjects.size() ? mainBuildingObjects[i].get() : nullptr;
}

platform::GameObject* HomeUpgrade::GetCurrentBuildingObject(const std::string& buildingId) const {
  // An unknown id would map to slot 0 and read the entry of Undefined, so it is turned away first.
  if (!slotsById().contains(buildingId)) return nullptr;
  return GetCurrentBuildingObject(GetSlot(buildingId));
}

platform::GameObject* HomeUpgrade::GetBuildingSlotPos(UpgradeSlot slot) const {
  const auto i = static_cast<std::size_t>(slot);
  return i < buildingSlotPositions.size() ? buildingSlotPositions[i].get() : nullptr;
}

platform::GameObject* HomeUpgrade::GetBuildingSlotPos(const std::string& buildingId) const {
  if (!slotsById().contains(buildingId)) {
    platform::Debug::LogError("No slot for " + buildingId);
    return nullptr;
  }
  return GetBuildingSlotPos(GetSlot(buildingId));
}

// Replaces the model in the building's slot. The scene, the model and the slot are all checked
// before anything is destroyed, so a rejected id leaves the standing building alone. Outside the
// two home scenes the call does nothing, which lets it be made from anywhere.
void HomeUpgrade::SetBuildingObject(const std::string& buildingId) {
  const std::string scene = Lower(platform::SceneManager::GetActiveScene().name);
  if (scene != "home" && scene != "arena-home") return;
  const std::string model = "Buildings/" + buildingId;
  if (!platform::Resources::Exists(model)) {
    if (platform::Debug::isDebugBuild()) platform::Debug::LogWarning("No building model for " + buildingId);
    return;
  }
  if (!slotsById().contains(buildingId)) {
    platform::Debug::LogError("No slot for " + buildingId);
    return;
  }
  const auto index = static_cast<std::size_t>(GetSlot(buildingId));
  if (platform::GameObject* standing = mainBuildingObjects[index].get()) platform::GameObject::Destroy(*standing);
  platform::GameObject* created = platform::GameObject::Instantiate(model);
  if (!created) return;
  // Without an anchor the model keeps the pose it was created with.
  if (platform::GameObject* anchor = buildingSlotPositions[index].get()) {
    created->transform().SetPosition(anchor->transform().position());
    created->transform().SetRotation(anchor->transform().rotation());
  }
  mainBuildingObjects[index] = created;
  // The house is parented before the outline is initialised, so it already hangs below this object
  // when the outline component on the same object looks for it.
  if (GetSlot(buildingId) == UpgradeSlot::MainBuilding) {
    created->transform().SetParent(&transform());
    // The tap outline finds the new house.
    if (auto* outline = GetComponent<OutlineCMFindRenderer>()) outline->Init();
  }
}

}  // namespace kelvard
