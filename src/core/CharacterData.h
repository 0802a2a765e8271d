#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Clan.h"
#include "core/Gender.h"
#include "core/Personality.h"
#include "core/Religion.h"
#include "platform/json/Json.h"
#include "rules/Equipment.h"

namespace platform::json {
class JsonWriter;
}

namespace kelvard {

class Perk;
class LegacySaveReader;


// The record of one character: the player's and every opponent's.
class CharacterData {
 public:
  static constexpr const char* defaultWeapon = "basicsword";
  static constexpr const char* defaultShield = "basicshield";
  static constexpr const char* defaultSkinMale = "warrior_plain";
  static constexpr const char* defaultSkinFemale = "warrior_female_ordinary";
  static constexpr const char* defaultHairFemale = "hair_ponytail_blond";
  static constexpr char separatorLevel1 = '|';
  static constexpr char separatorLevel2 = ';';
  static constexpr const char* savePrefix = "characterdata-";
  // Cuts perk ids into words.
  static constexpr const char* separators = "_";

  int id = 0;
  std::string genericKey;
  std::string name;
  std::vector<std::string> perks;
  int level = 0;
  std::vector<std::string> equipment{defaultShield, defaultWeapon};
  std::vector<std::string> selectedEquipment;
  // Perks of the worn items that have an effect; not saved.
  std::vector<Perk> equipmentPerks;
  // The home buildings as perk copies; not saved, rebuilt from homeUpgradesIds.
  std::vector<Perk> homeUpgrades;
  std::string model;
  int aging = 0;
  int wounds = 0;
  std::vector<std::string> availableSkins;
  Gender gender = Gender::Male;
  bool isAlive = false;
  Clan clan = Clan::None;
  Religion religion = Religion::None;
  Personality personality = Personality::None;

  CharacterData();
  ~CharacterData();
  CharacterData(const CharacterData&);
  CharacterData& operator=(const CharacterData&);
  CharacterData(CharacterData&&) noexcept;
  CharacterData& operator=(CharacterData&&) noexcept;

  int Tier() const;

  std::string Texture() const;
  void SetTexture(std::string texture) { _texture = std::move(texture); }

  const std::vector<std::string>& homeUpgradesIds() const { return _homeUpgradesIds; }

  void AddPerk(const std::string& perkId);
  void AddHomeUpgrade(const Perk& upgrade);
  void ClearHomeUpgrades();

  void AutoSelectEquipment();
  void SetEquipmentPerks();
  void SelectBasicEquipment();
  std::optional<Perk> GetEquipmentPerkForSlot(Equipment::Slot slot) const;
  void Unequip(Equipment::Slot slot);

  // Rebuilds homeUpgrades from the saved ids; ids the catalogue does not know are skipped.
  void RebuildHomeUpgrades();

  // The current saved game's character (the very object), buildings rebuilt.
  static std::shared_ptr<CharacterData> LoadSyncV2();
  // The first cloud format's "Character" record, or a new one.
  static std::shared_ptr<CharacterData> LoadSyncV1();
  static std::shared_ptr<CharacterData> GetLegacy(const LegacySaveReader& reader);
  static std::shared_ptr<CharacterData> MakeFromString(const std::string& dataString);
  static std::shared_ptr<CharacterData> GetByIdLegacy(const std::string& id, const LegacySaveReader& reader);

 private:
  friend void to_json(platform::Json& j, const CharacterData& c);
  friend void WriteJson(platform::json::JsonWriter& w, const CharacterData& c);
  friend void from_json(const platform::Json& j, CharacterData& c);

  static std::optional<std::string> GetHomePerkBuildingSlotId(const std::string& perkId);

  std::vector<std::string> _homeUpgradesIds;
  std::string _texture;
};

void to_json(platform::Json& j, const CharacterData& c);
void from_json(const platform::Json& j, CharacterData& c);

}  // namespace kelvard
