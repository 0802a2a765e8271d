#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/json/Json.h"
#include "rules/Perk.h"

namespace kelvard {

// An item of the game: the component on every item model, and the item tables
// (item to perk, perk to granted item) and the slot of an item id.
class Equipment : public platform::Component {
 public:
  enum class Slot : int {
    WeaponHand = 0,
    ShieldHand = 1,
    Hat = 2,
    Beard = 3,
    Boots = 4,
    Belt = 5,
    Chest = 6,
    Wrist = 7,
    Undefined = 8,
  };
  static constexpr int kSlotCount = 9;

  // What the model record "Equipment/<id>" says about an item.
  struct ItemModel {
    std::string id;
    Slot slot = Slot::Undefined;
    int subslot = 0;
    int priority = 100;
  };

  // ---- tables ----------------------------------------------------------------
  // Perk id to the item a character receives with that perk.
  static const std::map<std::string, std::string>& perkEquipment();
  // Item id to its item perk: the read-only table records.
  static const std::unordered_map<std::string, Perk>& equipmentPerks();
  // Item ids of the table in the order they were written.
  static const std::vector<std::string>& itemIds();

  // A copy of the item's perk, so each character and fighter keeps its own
  // activity; none (debug warning) for an id not in the table.
  static std::optional<Perk> GetEquipmentPerk(const std::string& itemId);
  // The table's record, for reading; null when unknown.
  static const Perk* FindEquipmentPerk(const std::string& itemId);
  // The item a perk grants, or none.
  static std::optional<std::string> GetPerkEquipment(const std::string& perkId);

  static Slot GetSlot(const std::string& itemId);
  static Perk MakePerk(const std::string& id, const std::string& name, int tier, Perk::EffectType effectType,
                       Perk::Condition condition, const std::string& description);
  static Perk MakePerk(const std::string& id, const std::string& name, const std::string& description);
  static int GetDefaultEpicPrice(const std::string& itemId);

  // ---- item models -------------------------------------------------------------
  // Reads "Equipment/<id>" from the data root; none when the id does not name
  // a model there or the record is unreadable.
  static std::optional<ItemModel> GetModel(const std::string& itemId);
  // Reads a model record (an object template with an Equipment component);
  // error text on a bad record.
  static std::optional<ItemModel> ParseModel(const platform::Json& record, std::string* error = nullptr);

  // ---- the component ---------------------------------------------------------------
  std::string id;
  Slot slot = Slot::Undefined;
  int subslot = 0;
  int priority = 100;
  // The item's display name, from its perk once the component is enabled.
  std::string text;

  // This item's perk: looked up on the first call and kept.
  const Perk* GetPerk();
  void PulsateOutline(float speed, platform::Color a, platform::Color b);
  void StopPulsate();
  bool pulsating() const { return pulsate_; }
  // The outline colour the pulse shows now (or the original one without a pulse).
  platform::Color CurrentOutlineColor() const { return outlineColor_; }

  void ApplyFields(const platform::SceneFields& fields) override;
  void OnEnable() override;
  void Update() override;

 private:
  std::optional<Perk> equipmentPerk_;
  platform::Color originalOutlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
  platform::Color outlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
  bool pulsate_ = false;
  float pulsateSpeed_ = 1.0f;
  platform::Color colora_;
  platform::Color colorb_;
};

std::string_view ToString(Equipment::Slot slot);
std::optional<Equipment::Slot> ParseSlot(std::string_view name);

}  // namespace kelvard
