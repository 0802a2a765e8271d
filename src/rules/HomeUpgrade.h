#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "rules/Perk.h"

namespace platform {
class GameObject;
}

namespace kelvard {

class CharacterData;

// The home farm: building slots, prices and the three buildings every home
// starts with, and the component that stands the building models on their slots.
class HomeUpgrade : public platform::Component {
 public:
  enum class UpgradeSlot : int {
    Undefined = 0,
    MainBuilding = 1,
    Animals = 2,
    FoodStorage = 3,
    Gate = 4,
    HuntingWorkshop = 5,
    Workshop = 6,
    Worship = 7,
    Storage = 8,
  };
  static constexpr int kSlotCount = 9;

  static const std::map<std::string, UpgradeSlot>& slotsById();
  static const std::map<std::string, int>& upgradeCosts();
  // Building ids in table order.
  static const std::vector<std::string>& buildingIds();
  static const std::array<std::string, 3>& defaultBuildingIds();

  static HomeUpgrade* Instance() { return instance_; }

  static UpgradeSlot GetSlot(const std::string& buildingId);
  // The silver price; none for a building that is not sold.
  static std::optional<int> GetUpgradeCost(const std::string& buildingId);
  // Fresh copies of the default buildings, so every home owns its own.
  static std::vector<Perk> GetDefaultBuildings();
  static bool NewBuildingsAvailable(const CharacterData& character);
  static bool BuildingHasUpgradeAvailable(const CharacterData& character, const Perk& building);
  static std::string MakeHomeUpgradePerkText(const std::vector<Perk>& buildings);
  static std::string MakeHomeUpgradePerkText(const CharacterData& character, const std::vector<Perk>& buildings,
                                             const CharacterData* opponent);
  // Gives the character each default building it lacks.
  static void GiveDefaultBuildings(CharacterData& character);

  // Scene objects, indexed by slot number: the anchor each building stands on
  // (scene field "anchor" + slot name, e.g. "anchorMainBuilding") and the
  // building standing there now ("building" + slot name).
  std::array<platform::Ref<platform::GameObject>, kSlotCount> buildingSlotPositions;
  std::array<platform::Ref<platform::GameObject>, kSlotCount> mainBuildingObjects;

  void SetBuildingObject(const std::string& buildingId);
  platform::GameObject* GetCurrentBuildingObject(const std::string& buildingId) const;
  platform::GameObject* GetCurrentBuildingObject(UpgradeSlot slot) const;
  platform::GameObject* GetBuildingSlotPos(const std::string& buildingId) const;
  platform::GameObject* GetBuildingSlotPos(UpgradeSlot slot) const;

  void ApplyFields(const platform::SceneFields& fields) override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  static inline HomeUpgrade* instance_ = nullptr;
};

std::string_view ToString(HomeUpgrade::UpgradeSlot slot);

}  // namespace kelvard
