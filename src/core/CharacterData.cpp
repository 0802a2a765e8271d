#include "core/CharacterData.h"

#include "platform/json/JsonWriter.h"

#include <algorithm>

#include "core/GameSaveState.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "platform/engine/Log.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void AppendMissing(std::vector<std::string>& list, const std::string& value) {
  if (!Contains(list, value)) list.push_back(value);
}

struct TraitPerk {
  const char* id;
  Clan clan = Clan::None;
  Religion religion = Religion::None;
  Personality personality = Personality::None;
};

const TraitPerk* FindTraitPerk(const std::string& perkId) {
  static const TraitPerk kTraits[] = {
      {"elk_clan", Clan::Elk},
      {"bear_clan", Clan::Bear},
      {"eagle_clan", Clan::Eagle},
      {"clanless", Clan::Clanless},
      {"foreigner", Clan::Foreigner},
      {"darkness_clan", Clan::Darkness},
      {"brightness_clan", Clan::Brightness},
      {"evil_clan", Clan::Evil},
      {"christian", Clan::None, Religion::Christian},
      {"pagan", Clan::None, Religion::Pagan},
      {"worldly", Clan::None, Religion::Worldly},
      {"openminded", Clan::None, Religion::None, Personality::OpenMinded},
      {"conservative", Clan::None, Religion::None, Personality::Conservative},
      {"organized", Clan::None, Religion::None, Personality::Organized},
      {"impulsive", Clan::None, Religion::None, Personality::Impulsive},
      {"social", Clan::None, Religion::None, Personality::Social},
      {"loner", Clan::None, Religion::None, Personality::Loner},
      {"friendly", Clan::None, Religion::None, Personality::Friendly},
      {"selfish", Clan::None, Religion::None, Personality::Selfish},
      {"stable", Clan::None, Religion::None, Personality::Stable},
      {"moody", Clan::None, Religion::None, Personality::Moody},
  };
  for (const auto& trait : kTraits) {
    if (perkId == trait.id) return &trait;
  }
  return nullptr;
}

// Integer fields of the one-line record: anything but a decimal number reads 0.
int IntOrZero(const std::string& text) { return text::ParseInt(text).value_or(0); }

}  // namespace

CharacterData::CharacterData() = default;
CharacterData::~CharacterData() = default;
CharacterData::CharacterData(const CharacterData&) = default;
CharacterData& CharacterData::operator=(const CharacterData&) = default;
CharacterData::CharacterData(CharacterData&&) noexcept = default;
CharacterData& CharacterData::operator=(CharacterData&&) noexcept = default;

int CharacterData::Tier() const {
  if (level < 4) return 1;
  if (level < 8) return 2;
  if (level < 13) return 3;
  return 4;
}

std::string CharacterData::Texture() const {
  if (!_texture.empty()) return _texture;
  switch (gender) {
    case Gender::Male: return defaultSkinMale;
    case Gender::Female: return defaultSkinFemale;
    default: return _texture;
  }
}

void CharacterData::AddPerk(const std::string& perkId) {
  if (const TraitPerk* trait = FindTraitPerk(perkId)) {
    if (trait->clan != Clan::None) clan = trait->clan;
    if (trait->religion != Religion::None) religion = trait->religion;
    if (trait->personality != Personality::None) personality = trait->personality;
  }
  // The wound comes with every grant, held or not.
  if (perkId == "weak_hearted") ++wounds;
  AppendMissing(perks, perkId);
}

std::optional<std::string> CharacterData::GetHomePerkBuildingSlotId(const std::string& perkId) {
  const auto pieces = text::Split(perkId, separators, /*dropEmpty=*/true);
  if (pieces.size() < 2) return std::nullopt;
  return pieces[1];
}

void CharacterData::AddHomeUpgrade(const Perk& upgrade) {
  const auto sameId = [&](const Perk& p) { return p.id == upgrade.id; };
  if (std::any_of(homeUpgrades.begin(), homeUpgrades.end(), sameId)) return;

  if (const auto slot = GetHomePerkBuildingSlotId(upgrade.id)) {
    for (auto it = homeUpgrades.begin(); it != homeUpgrades.end();) {
      if (GetHomePerkBuildingSlotId(it->id) != slot) {
        ++it;
        continue;
      }
      // A weaker building, or one without an effect, never replaces the one in its slot.
      if (upgrade.tier < it->tier || upgrade.effectType == Perk::EffectType::None) return;
      std::erase(_homeUpgradesIds, it->id);
      it = homeUpgrades.erase(it);
    }
  }
  AppendMissing(_homeUpgradesIds, upgrade.id);
  homeUpgrades.push_back(upgrade);
}

void CharacterData::ClearHomeUpgrades() {
  _homeUpgradesIds.clear();
  homeUpgrades.clear();
}

void CharacterData::RebuildHomeUpgrades() {
  const std::vector<std::string> ids = _homeUpgradesIds;
  for (const auto& upgradeId : ids) {
    if (auto perk = Perk::Get(upgradeId)) AddHomeUpgrade(*perk);
  }
}

void CharacterData::AutoSelectEquipment() {
  struct Choice {
    Equipment::Slot slot;
    std::string id;
    int priority;
  };
  std::vector<Choice> chosen;
  for (const auto& itemId : equipment) {
    if (text::Trim(itemId).empty()) continue;
    const auto itemModel = Equipment::GetModel(itemId);
    if (!itemModel) continue;
    if (gender == Gender::Female && itemModel->slot == Equipment::Slot::Beard) continue;
    auto group = std::find_if(chosen.begin(), chosen.end(), [&](const Choice& c) { return c.slot == itemModel->slot; });
    if (group == chosen.end()) {
      chosen.push_back({itemModel->slot, itemId, itemModel->priority});
    } else if (itemModel->priority > group->priority) {
      group->id = itemId;
      group->priority = itemModel->priority;
    }
  }
  selectedEquipment.clear();
  for (const auto& choice : chosen) selectedEquipment.push_back(choice.id);
  platform::Debug::Log("All equipments: " + text::Join(equipment, ", ") +
                       " Auto selected equipment: " + text::Join(selectedEquipment, ", "));
  SetEquipmentPerks();
}

void CharacterData::SetEquipmentPerks() {
  equipmentPerks.clear();
  for (const auto& itemId : selectedEquipment) {
    auto perk = Equipment::GetEquipmentPerk(itemId);
    if (perk && perk->effectType != Perk::EffectType::None) equipmentPerks.push_back(std::move(*perk));
  }
}

void CharacterData::SelectBasicEquipment() {
  AppendMissing(equipment, defaultWeapon);
  AppendMissing(selectedEquipment, defaultWeapon);
  AppendMissing(equipment, defaultShield);
  AppendMissing(selectedEquipment, defaultShield);
  if (gender == Gender::Female) {
    AppendMissing(equipment, defaultHairFemale);
    AppendMissing(selectedEquipment, defaultHairFemale);
  }
}

std::optional<Perk> CharacterData::GetEquipmentPerkForSlot(Equipment::Slot slot) const {
  for (const auto& itemId : selectedEquipment) {
    if (Equipment::GetSlot(itemId) == slot) return Equipment::GetEquipmentPerk(itemId);
  }
  return std::nullopt;
}

void CharacterData::Unequip(Equipment::Slot slot) {
  std::erase_if(selectedEquipment, [slot](const std::string& itemId) { return Equipment::GetSlot(itemId) == slot; });
}

std::shared_ptr<CharacterData> CharacterData::LoadSyncV2() {
  auto save = SaveManager::LocalSave();
  if (!save->characterData) save->characterData = std::make_shared<CharacterData>();
  save->characterData->RebuildHomeUpgrades();
  return save->characterData;
}

std::shared_ptr<CharacterData> CharacterData::LoadSyncV1() {
  auto data = SaveManager::GetSerializable<CharacterData>("Character");
  auto character = data ? std::make_shared<CharacterData>(std::move(*data)) : std::make_shared<CharacterData>();
  character->RebuildHomeUpgrades();
  return character;
}

std::shared_ptr<CharacterData> CharacterData::GetLegacy(const LegacySaveReader& reader) {
  auto c = std::make_shared<CharacterData>();
  const auto list = [&](const char* key) { return text::Split(reader.GetString(key), ";", /*dropEmpty=*/true); };

  for (const auto& itemId : list("character_equipment")) AppendMissing(c->equipment, itemId);
  for (const auto& itemId : list("character_selectedequipment")) AppendMissing(c->selectedEquipment, itemId);
  c->id = reader.GetInt("character_id");
  c->wounds = reader.GetInt("character_wounds");
  c->aging = reader.GetInt("character_aging");
  c->level = reader.GetInt("character_level");
  c->model = reader.GetString("character_model");
  c->name = reader.GetString("character_name");
  for (const auto& skin : list("character_availableskins")) AppendMissing(c->availableSkins, skin);
  for (const auto& perkId : list("character_perks")) {
    if (!Contains(c->perks, perkId)) c->AddPerk(perkId);
  }
  c->SetTexture(reader.GetString("character_texture"));
  c->isAlive = reader.GetBool("character_isalive");
  for (const auto& upgradeId : list("character_homeupgrades")) {
    const bool held = std::any_of(c->homeUpgrades.begin(), c->homeUpgrades.end(),
                                  [&](const Perk& p) { return p.id == upgradeId; });
    if (held) continue;
    if (auto perk = Perk::Get(upgradeId)) c->AddHomeUpgrade(*perk);
  }
  c->gender = reader.HasInt("character_gender") && reader.GetInt("character_gender") == 2 ? Gender::Female : Gender::Male;
  c->SetEquipmentPerks();
  return c;
}

std::shared_ptr<CharacterData> CharacterData::MakeFromString(const std::string& dataString) {
  auto c = std::make_shared<CharacterData>();
  if (dataString.empty()) {
    platform::Debug::LogError("MakeFromString dataString: " + dataString);
    return c;
  }
  const auto fields = text::Split(dataString, std::string(1, separatorLevel1), /*dropEmpty=*/false);
  const auto list = [&](std::size_t i) {
    return text::Split(fields[i], std::string(1, separatorLevel2), /*dropEmpty=*/true);
  };
  const std::size_t n = fields.size();
  if (n > 0) c->id = IntOrZero(fields[0]);
  if (n > 1) c->aging = IntOrZero(fields[1]);
  if (n > 2) c->wounds = IntOrZero(fields[2]);
  if (n > 3) c->name = fields[3];
  if (n > 4) {
    for (auto& skin : list(4)) c->availableSkins.push_back(std::move(skin));
  }
  if (n > 5) {
    for (auto& itemId : list(5)) c->equipment.push_back(std::move(itemId));
  }
  if (n > 6) {
    for (const auto& perkId : list(6)) c->AddPerk(perkId);
  }
  if (n > 7) {
    for (auto& itemId : list(7)) c->selectedEquipment.push_back(std::move(itemId));
  }
  if (n > 8) c->level = IntOrZero(fields[8]);
  if (n > 9) c->model = fields[9];
  if (n > 10) c->SetTexture(fields[10]);
  if (n > 11) c->isAlive = fields[11] == "1";
  if (n > 12) {
    for (const auto& upgradeId : list(12)) {
      if (auto perk = Perk::Get(upgradeId)) c->AddHomeUpgrade(*perk);
    }
  }
  if (n > 13) c->gender = IntOrZero(fields[13]) == 2 ? Gender::Female : Gender::Male;
  return c;
}

std::shared_ptr<CharacterData> CharacterData::GetByIdLegacy(const std::string& id, const LegacySaveReader& reader) {
  return MakeFromString(reader.GetString(savePrefix + id));
}

void to_json(platform::Json& j, const CharacterData& c) {
  j = platform::Json::object();
  j["id"] = c.id;
  j["genericKey"] = c.genericKey;
  j["name"] = c.name;
  j["perks"] = c.perks;
  j["level"] = c.level;
  j["equipment"] = c.equipment;
  j["selectedEquipment"] = c.selectedEquipment;
  j["homeUpgradesIds"] = c._homeUpgradesIds;
  j["model"] = c.model;
  j["_texture"] = c._texture;
  j["aging"] = c.aging;
  j["wounds"] = c.wounds;
  j["availableSkins"] = c.availableSkins;
  j["gender"] = static_cast<int>(c.gender);
  j["isAlive"] = c.isAlive;
  j["clan"] = static_cast<int>(c.clan);
  j["religion"] = static_cast<int>(c.religion);
  j["personality"] = static_cast<int>(c.personality);
}

// The same text as to_json, written straight out: the save writes several characters.
void WriteJson(platform::json::JsonWriter& w, const CharacterData& c) {
  w.BeginObject();
  w.Field("id", c.id);
  w.Field("genericKey", c.genericKey);
  w.Field("name", c.name);
  w.Field("perks", c.perks);
  w.Field("level", c.level);
  w.Field("equipment", c.equipment);
  w.Field("selectedEquipment", c.selectedEquipment);
  w.Field("homeUpgradesIds", c._homeUpgradesIds);
  w.Field("model", c.model);
  w.Field("_texture", c._texture);
  w.Field("aging", c.aging);
  w.Field("wounds", c.wounds);
  w.Field("availableSkins", c.availableSkins);
  w.Field("gender", static_cast<int>(c.gender));
  w.Field("isAlive", c.isAlive);
  w.Field("clan", static_cast<int>(c.clan));
  w.Field("religion", static_cast<int>(c.religion));
  w.Field("personality", static_cast<int>(c.personality));
  w.EndObject();
}

void from_json(const platform::Json& j, CharacterData& c) {
  using platform::json::Read;
  Read(j, "id", c.id);
  Read(j, "genericKey", c.genericKey);
  Read(j, "name", c.name);
  Read(j, "perks", c.perks);
  Read(j, "level", c.level);
  Read(j, "equipment", c.equipment);
  Read(j, "selectedEquipment", c.selectedEquipment);
  Read(j, "homeUpgradesIds", c._homeUpgradesIds);
  Read(j, "model", c.model);
  Read(j, "_texture", c._texture);
  Read(j, "aging", c.aging);
  Read(j, "wounds", c.wounds);
  Read(j, "availableSkins", c.availableSkins);
  Read(j, "gender", c.gender);
  Read(j, "isAlive", c.isAlive);
  Read(j, "clan", c.clan);
  Read(j, "religion", c.religion);
  Read(j, "personality", c.personality);
}

}  // namespace kelvard
