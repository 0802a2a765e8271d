#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class FigureRenderer;
}  // namespace platform

namespace kelvard {

class CharacterData;
class Warrior;

// Turns a character record into a figure: the arena's fighter, the player's
// walking figure at home, or an inert figure for menus. It picks the model,
// gives the fighter fresh combat values and the items its perks grant, puts on
// the outfit and chooses the attack and guard clips from the weapon and the
// fighting style. One factory lives in each scene that shows characters.
class CharacterFactory : public platform::Component {
 public:
  static constexpr float femaleSizeFactor = 0.9f;
  static constexpr const char* kModelFolder = "CharacterModels/";
  static constexpr const char* kEquipmentFolder = "Equipment/";

  // The factory of the current scene: the last one created or enabled.
  static CharacterFactory* Instance() { return instance_.get(); }

  // Resource paths of the default male and female models.
  std::string baseCharacterTemplate = "CharacterModels/warrior_male";
  std::string baseFemaleCharacterTemplate = "CharacterModels/warrior_female";
  // Clip names of the fighting styles (and of axes and maces) and of a spear fighter.
  std::string altGuard = "guard_alt";
  std::string altPower = "attack_power_alt";
  std::string altFast = "attack_fast_alt";
  std::string altCareful = "attack_careful_alt";
  std::string spearGuard = "guard_spear";
  std::string spearPower = "attack_power_spear";
  std::string spearFast = "attack_fast_spear";
  std::string spearCareful = "attack_careful_spear";

  // A fighter standing at the spawn point; none without a record or a model.
  platform::GameObject* GetCombatCharacter(std::shared_ptr<CharacterData> data, const platform::Transform* spawnPos);
  // The player's figure at home.
  platform::GameObject* GetHomeCharacter(std::shared_ptr<CharacterData> data);
  // A figure that neither acts nor moves; none without a record.
  platform::GameObject* GetPoseCharacter(std::shared_ptr<CharacterData> data);
  // A posed figure that keeps no mover nor controller, for a board or a bier; its fighter, or none.
  Warrior* GetStillFigure(std::shared_ptr<CharacterData> data);
  // The resource path of the model the record is built from.
  std::string GetCharacterTemplate(const CharacterData& data) const;

  // The resource path of an item's model, or none (logged) when it has none.
  static std::optional<std::string> GetEquipmentTemplate(const std::string& id);
  // A new copy of an item's model; a woman's worn items (not weapons and shields) are made smaller.
  static platform::GameObject* GetEquipment(const std::string& id, bool resizeForFemale);
  static std::optional<std::string> GetPerkEquipment(const std::string& perkId);
  static std::shared_ptr<CharacterData> GetGenericCharacterData(const CharacterData& baseData);
  static void SetMaterial(Warrior& warrior);
  // Colours a figure's skin and clothes from an outfit's material record; false when there is none.
  static bool ApplyOutfitColours(platform::FigureRenderer& renderer, const std::string& materialPath);

  // The clip choice by the selected items and fighting-style perks (step of the arena builder).
  void ChooseCombatClips(Warrior& warrior, CharacterData& data) const;
  void ChooseStyleClips(Warrior& warrior, const CharacterData& data) const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::GameObject* MakeFigure(std::shared_ptr<CharacterData>& data) const;
  platform::GameObject* Instantiate(const CharacterData& data) const;
  Warrior* Assemble(platform::GameObject& figure, const std::shared_ptr<CharacterData>& data) const;
  void UseSpearClips(Warrior& warrior) const;

  static inline platform::Ref<CharacterFactory> instance_;
};

}  // namespace kelvard
