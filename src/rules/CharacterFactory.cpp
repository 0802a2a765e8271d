/*
 * Turns a character record into a figure in the scene: a model is picked and instantiated, then
 * the record is handed to the fighter component on it. Combat, pose and home figures share these
 * steps and differ in what follows, such as which clips are swapped or which components are
 * switched off. Assembly writes to the shared record, adding equipment that its perks bring, and
 * the combat clip choice may add a default weapon. A failed step gives null, which the callers
 * here pass on.
 */
#include "rules/CharacterFactory.h"

#include "career/GenericOpponent.h"

#include <algorithm>

#include "combat/CombatData.h"
#include "combat/Warrior.h"
#include "combat/Weapon.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/StringSplit.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/CharacterMover.h"
#include "presentation/OutlineColorManager.h"
#include "rules/CharacterSkinManager.h"
#include "rules/Equipment.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterFactory);

namespace {

// Searching backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }
bool HasPerk(const CharacterData& data, const char* perkId) {
  return std::find(data.perks.begin(), data.perks.end(), perkId) != data.perks.end();
}

bool DebugLogging() { return GameVersion::ShouldDebug(); }

}  // namespace

void CharacterFactory::Awake() { instance_ = platform::Ref<CharacterFactory>(*this); }

// Set here as well as in Awake, so a factory that is switched off and on again becomes the shared
// instance once more.
void CharacterFactory::OnEnable() { instance_ = platform::Ref<CharacterFactory>(*this); }

void CharacterFactory::Start() {
  // The catalogue may not have been asked for yet in this run.
  if (Perk::GetAvailableBuildingPerkList().empty()) Perk::LoadPerks();
}

void CharacterFactory::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("baseCharacterTemplate", baseCharacterTemplate);
  fields.Get("baseFemaleCharacterTemplate", baseFemaleCharacterTemplate);
  fields.Get("altGuard", altGuard);
  fields.Get("altPower", altPower);
  fields.Get("altFast", altFast);
  fields.Get("altCareful", altCareful);
  fields.Get("spearGuard", spearGuard);
  fields.Get("spearPower", spearPower);
  fields.Get("spearFast", spearFast);
  fields.Get("spearCareful", spearCareful);
}

std::string CharacterFactory::GetCharacterTemplate(const CharacterData& data) const {
  const std::string& base = data.gender == Gender::Female ? baseFemaleCharacterTemplate : baseCharacterTemplate;
  std::string chosen = base;
  if (!data.model.empty()) {
    const std::string path = kModelFolder + data.model;
    // The model name comes from the record, so the joined path must pass IsSafePath before its
    // existence is asked. If either test fails, the base model for the gender is used with a
    // warning; an empty name takes the base model silently.
    if (platform::Resources::IsSafePath(path) && platform::Resources::Exists(path)) {
      chosen = path;
    } else {
      platform::Debug::LogWarning("No character model " + data.model + ", using " + base);
    }
  }
  if (DebugLogging()) platform::Debug::Log("Character model " + data.model + ": " + chosen);
  return chosen;
}

platform::GameObject* CharacterFactory::Instantiate(const CharacterData& data) const {
  const std::string path = GetCharacterTemplate(data);
  platform::GameObject* figure = platform::GameObject::Instantiate(path);
  if (!figure) platform::Debug::LogError("Could not load character model " + path);
  return figure;
}

// Takes charge of the figure on failure: one without a fighter is destroyed here, so after a null
// result the caller must not touch it again.
Warrior* CharacterFactory::Assemble(platform::GameObject& figure, const std::shared_ptr<CharacterData>& data) const {
  Warrior* warrior = figure.GetComponent<Warrior>();
  if (!warrior) {
    platform::Debug::LogError("Character model " + figure.name + " has no fighter");
    platform::GameObject::Destroy(figure);
    return nullptr;
  }
  warrior->SetCombatData(std::make_unique<CombatData>(data));
  for (const std::string& perkId : data->perks) {
    if (perkId.empty()) continue;
    const auto item = GetPerkEquipment(perkId);
    // The record outlives the figure and may be assembled again, so an item is added only if it is
    // not already listed. Without this test each new figure would lengthen the equipment list.
    if (item && std::find(data->equipment.begin(), data->equipment.end(), *item) == data->equipment.end()) {
      data->equipment.push_back(*item);
    }
  }
  warrior->SetCharacterData(data);
  data->SetEquipmentPerks();
  // Must follow SetCharacterData, because the colours are looked up through the record the warrior
  // holds.
  SetMaterial(*warrior);
  return warrior;
}

// The figure of a character record, a generic opponent's template made into
// its opponent first (data then names the made record); none without a record.
platform::GameObject* CharacterFactory::MakeFigure(std::shared_ptr<CharacterData>& data) const {
  if (!data) {
    if (DebugLogging()) platform::Debug::LogWarning("NULL characterdata");
    return nullptr;
  }
  // The leading underscore is what marks a template, so an ordinary character's name must not
  // begin with one. The reference parameter lets the callers go on with the made record.
  if (StartsWith(data->name, "_")) data = GetGenericCharacterData(*data);
  if (DebugLogging()) {
    platform::Debug::Log("Creating character " + data->name + " with " + std::to_string(data->perks.size()) +
                         " perks");
  }
  return Instantiate(*data);
}

// The record pointer is taken by value, so when a template is made into an opponent the caller's
// own pointer still names the template. The made record can be reached through the figure's
// warrior.
platform::GameObject* CharacterFactory::GetCombatCharacter(std::shared_ptr<CharacterData> data,
                                                           const platform::Transform* spawnPos) {
  platform::GameObject* figure = MakeFigure(data);
  if (!figure) return nullptr;
  if (spawnPos) {
    figure->transform().SetPosition(spawnPos->position());
    figure->transform().SetRotation(spawnPos->rotation());
  }
  Warrior* warrior = Assemble(*figure, data);
  if (!warrior) return nullptr;
  ChooseCombatClips(*warrior, *data);
  return figure;
}

void CharacterFactory::UseSpearClips(Warrior& warrior) const {
  warrior.guard = spearGuard;
  warrior.attackFast = spearFast;
  warrior.attackCarefulFast = spearCareful;
  warrior.attackPower = spearPower;
}

// A weapon already on the warrior decides by its class; otherwise the selected equipment ids are
// searched. Spears replace all four clips and return at once, so the fighting style clips cannot
// overwrite part of the set. Axes and maces change only the careful attack and then go on to the
// style clips.
void CharacterFactory::ChooseCombatClips(Warrior& warrior, CharacterData& data) const {
  if (warrior.weapon) {
    switch (warrior.weapon->weaponClass) {
      case WeaponClass::Undefined:
        data.selectedEquipment.push_back(CharacterData::defaultWeapon);
        break;
      case WeaponClass::Axe:
      case WeaponClass::Mace:
        warrior.attackCarefulFast = altCareful;
        break;
      case WeaponClass::Spear:
        UseSpearClips(warrior);
        return;
      default:
        break;
    }
  } else {
    bool decided = false;
    // The first recognised weapon ends the search: with a shield, an axe and a spear listed in
    // that order, the axe decides and the spear is not reached. Ids that match nothing are passed
    // over.
    for (const std::string& id : data.selectedEquipment) {
      if (StartsWith(id, "spear_")) {
        UseSpearClips(warrior);
        return;
      }
      if (StartsWith(id, "axe_") || StartsWith(id, "mace_")) {
        warrior.attackCarefulFast = altCareful;
        decided = true;
      } else if (Contains(id, "saex") || StartsWith(id, "knife_") || Contains(id, "sword")) {
        decided = true;
      } else if (Contains(id, "pitchfork")) {
        UseSpearClips(warrior);
        return;
      }
      if (decided) break;
    }
    // No listed id was a known weapon, which includes an empty list, so the default weapon is
    // selected.
    if (!decided) data.selectedEquipment.push_back(CharacterData::defaultWeapon);
  }
  ChooseStyleClips(warrior, data);
}

// Each style perk changes a different clip, so a character with several of them gets every
// matching change and their order does not matter.
void CharacterFactory::ChooseStyleClips(Warrior& warrior, const CharacterData& data) const {
  if (HasPerk(data, "fighting_style_aggressive")) warrior.attackPower = altPower;
  if (HasPerk(data, "fighting_style_balanced")) warrior.attackFast = altFast;
  if (HasPerk(data, "fighting_style_defensive")) warrior.guard = altGuard;
}

// Uses the record as it stands: a template name is not made into an opponent here, and the model's
// own clips stay in place.
platform::GameObject* CharacterFactory::GetHomeCharacter(std::shared_ptr<CharacterData> data) {
  if (!data) return nullptr;
  platform::GameObject* figure = Instantiate(*data);
  if (!figure) return nullptr;
  return Assemble(*figure, data) ? figure : nullptr;
}

platform::GameObject* CharacterFactory::GetPoseCharacter(std::shared_ptr<CharacterData> data) {
  platform::GameObject* figure = MakeFigure(data);
  if (!figure) return nullptr;
  Warrior* warrior = Assemble(*figure, data);
  if (!warrior) return nullptr;
  // Only the style clips are chosen, whatever the weapon, so posing a figure does not add a
  // default weapon to the record as the combat path can.
  ChooseStyleClips(*warrior, *data);
  // The components are stopped only after assembly has used the warrior. It is disabled rather
  // than destroyed, so callers can still reach it and its record.
  warrior->SetEnabled(false);
  if (auto* controller = figure->GetComponent<platform::CharacterController>()) controller->SetEnabled(false);
  if (auto* outline = figure->GetComponent<OutlineColorManager>()) outline->SetEnabled(false);
  if (auto* body = figure->GetComponent<platform::Rigidbody>()) platform::GameObject::Destroy(*body);
  return figure;
}

// Goes one step beyond the pose figure by destroying what was merely disabled or left running
// there. The warrior returned is still disabled, and it is the caller's way to the figure.
Warrior* CharacterFactory::GetStillFigure(std::shared_ptr<CharacterData> data) {
  platform::GameObject* figure = GetPoseCharacter(std::move(data));
  if (!figure) return nullptr;
  Warrior* fighter = figure->GetComponent<Warrior>();
  if (!fighter) return nullptr;
  // A figure on a board or a bier stands still: no mover nor controller may shift it.
  if (auto* mover = figure->GetComponent<CharacterMover>()) platform::GameObject::Destroy(*mover);
  if (auto* controller = figure->GetComponent<platform::CharacterController>()) platform::GameObject::Destroy(*controller);
  return fighter;
}

std::optional<std::string> CharacterFactory::GetEquipmentTemplate(const std::string& id) {
  const std::string trimmed = text::Trim(id);
  const std::string path = kEquipmentFolder + trimmed;
  // An id that is empty after trimming must be refused by itself, since the path would then be
  // just the folder.
  if (trimmed.empty() || !platform::Resources::IsSafePath(path) || !platform::Resources::Exists(path)) {
    platform::Debug::LogError("Could not load equipment " + trimmed);
    return std::nullopt;
  }
  return path;
}

platform::GameObject* CharacterFactory::GetEquipment(const std::string& id, bool resizeForFemale) {
  const auto path = GetEquipmentTemplate(id);
  if (!path) return nullptr;
  platform::GameObject* copy = platform::GameObject::Instantiate(*path);
  if (!copy) {
    platform::Debug::LogError("Could not load equipment " + text::Trim(id));
    return nullptr;
  }
  if (resizeForFemale) {
    // Only worn items are scaled. Anything in the weapon or shield hand keeps its size, and so
    // does a model without an Equipment component, whose slot is unknown.
    if (const auto* item = copy->GetComponent<Equipment>();
        item && item->slot != Equipment::Slot::WeaponHand && item->slot != Equipment::Slot::ShieldHand) {
      copy->transform().localScale = copy->transform().localScale * femaleSizeFactor;
    }
  }
  return copy;
}

std::optional<std::string> CharacterFactory::GetPerkEquipment(const std::string& perkId) {
  return Equipment::GetPerkEquipment(perkId);
}

std::shared_ptr<CharacterData> CharacterFactory::GetGenericCharacterData(const CharacterData& baseData) {
  // A new record made from the template's name; the template is never changed.
  return GenericOpponent::GetGenericCharacterData(baseData);
}

void CharacterFactory::SetMaterial(Warrior& warrior) {
  const CharacterData* data = warrior.characterData();
  if (!data || text::Trim(data->Texture()).empty()) return;
  // The warrior's own main renderer comes first, with a lookup on its object as the fallback.
  // Without a texture name, a renderer or a material, the figure keeps the colours of its model.
  platform::FigureRenderer* renderer = warrior.mainRenderer ? warrior.mainRenderer.get()
                                                            : warrior.gameObject().GetComponent<platform::FigureRenderer>();
  if (!renderer) return;
  const auto material = CharacterSkinManager::GetMaterial(*data);
  if (!material) return;
  ApplyOutfitColours(*renderer, *material);
}

// True means that the record was read as an object, not that a colour changed: missing or
// malformed entries leave the renderer's present colours.
bool CharacterFactory::ApplyOutfitColours(platform::FigureRenderer& renderer, const std::string& materialPath) {
  const auto record = platform::Resources::LoadJson(materialPath);
  if (!record || !record->is_object()) return false;
  const auto colour = [&record](const char* key, platform::Color& out) {
    const auto it = record->find(key);
    if (it == record->end() || !it->is_array() || it->size() < 3) return;
    // All parts are checked before any is written, so a bad entry cannot leave a colour half
    // changed. Three numbers such as 0.2, 0.3, 0.4 are enough and get an alpha of 1; two are
    // ignored.
    for (const auto& part : *it) {
      if (!part.is_number()) return;
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
           it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
  };
  colour("skinColor", renderer.skinColor);
  colour("tunicColor", renderer.tunicColor);
  colour("trouserColor", renderer.trouserColor);
  colour("bootColor", renderer.bootColor);
  return true;
}

}  // namespace kelvard
