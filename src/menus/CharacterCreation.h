#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "career/ButtonSubscriptions.h"
#include "core/Gender.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"

namespace platform {
class ModelRenderer;
class TextMesh;
}  // namespace platform

namespace kelvard {

class CharacterData;
class FinalizeCharacter;
class GenericButton;
class PerkButton;
class PerkSelectionMenu;

// The character creation board of the title scene: the clan, religion and
// personality stacks with their descriptions, the clan's emblem, the price of
// the character in epic points, and the start of a new life.
//
// Scene data: `perkButtonPrefab` (template of every perk button: a scene
// object path or {"resource": path}), `clanButtonPos`, `religionButtonPos`,
// `personalityButtonPos` (objects, the stacks' anchors), `toFirstPerkButton`,
// `startGameButton` (objects with a GenericButton), `clanRenderer` (object with
// a ModelRenderer), `clanMatEagle`, `clanMatElk`, `clanMatBear`,
// `clanMatClanless` (material resource paths), `religionObjChristian`,
// `religionObjPagan` (objects), `finalizationMenu` (object with the
// FinalizeCharacter), `firstPerkSelectionMenu` (object with the
// PerkSelectionMenu), `lockedPersonalityObject` (object),
// `lockedPersonalityText`, `clanDesc`, `religionDesc`, `personlityDesc` (TextMesh
// objects), `priceDisplays` (array of TextMesh object paths); also `level`
// (int) and `reuseEquipment` (bool) when a scene wants other starting values.
class CharacterCreation : public platform::Component {
 public:
  static constexpr std::array<int, 5> levelUpPrice{0, 20, 30, 50, 100};
  static constexpr int kDescriptionWidth = 40;

  int phase = 0;
  int level = 1;
  std::vector<std::string> perks;
  platform::ObjectTemplate perkButtonPrefab;
  platform::Ref<platform::GameObject> clanButtonPos;
  platform::Ref<platform::GameObject> religionButtonPos;
  platform::Ref<platform::GameObject> personalityButtonPos;
  platform::Ref<GenericButton> toFirstPerkButton;
  platform::Ref<GenericButton> startGameButton;
  platform::Ref<platform::ModelRenderer> clanRenderer;
  std::shared_ptr<platform::Material> clanMatEagle;
  std::shared_ptr<platform::Material> clanMatElk;
  std::shared_ptr<platform::Material> clanMatBear;
  std::shared_ptr<platform::Material> clanMatClanless;
  platform::Ref<platform::GameObject> religionObjChristian;
  platform::Ref<platform::GameObject> religionObjPagan;
  int epicPrice = 0;
  platform::Ref<FinalizeCharacter> finalizationMenu;
  platform::Ref<PerkSelectionMenu> firstPerkSelectionMenu;
  std::vector<platform::Ref<PerkButton>> clanButtons;
  std::vector<platform::Ref<PerkButton>> religionButtons;
  std::vector<platform::Ref<PerkButton>> personalityButtons;
  platform::Ref<PerkButton> tempClan;
  platform::Ref<PerkButton> tempReligion;
  platform::Ref<PerkButton> tempPersonality;
  platform::Ref<platform::GameObject> lockedPersonalityObject;
  platform::Ref<platform::TextMesh> lockedPersonalityText;
  platform::Ref<platform::TextMesh> clanDesc;
  platform::Ref<platform::TextMesh> religionDesc;
  platform::Ref<platform::TextMesh> personlityDesc;
  std::vector<platform::Ref<platform::TextMesh>> priceDisplays;
  std::shared_ptr<CharacterData> tempChar;
  bool reuseEquipment = true;

  CharacterCreation();

  // Word-wraps a text for 3D text objects at about maxLineLength characters.
  static std::string FormatString(std::string_view text, int maxLineLength);

  // The price in epic points of starting at that level (1 to 5; the last
  // table entry stands for every level beyond it).
  static int LevelPrice(int startLevel);

  // ---- button handlers ------------------------------------------------------------------------------------
  void SetTempClan(PerkButton& button);
  void SetTempReligion(PerkButton& button);
  void SetTempPersonality(PerkButton& button);
  void InitFirstPerkMenu(GenericButton& button);
  // Pays, builds the character, starts and saves the life, then loads the
  // home region; nothing while a region loads or when the points are short.
  void StartGame(GenericButton& button);
  void StartGame();

  void InitPerkMenu(PerkSelectionMenu& menu);
  void SetCharacterPrice();
  void SetDefaultName(const std::string& newName, Gender gender);
  void UpdatePerks();
  void Goto(int newPhase) { phase = newPhase; }

  // ---- component hooks ------------------------------------------------------------------------------------
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  std::vector<platform::Ref<PerkButton>> MakeStack(const platform::Ref<platform::GameObject>& anchor,
                                                   const std::vector<std::pair<int, std::string>>& places);
  void BindButtons();
  void BindStacks();
  // Whether the finishing page's start tap decides between the store and the start.
  bool FinishingPageStarts() const;
  void ShowSelection(std::vector<platform::Ref<PerkButton>>& stack, platform::Ref<PerkButton>& selected,
                     PerkButton& button, const platform::Ref<platform::TextMesh>& description);
  void SetPlace(std::size_t place, const std::string& perkId);
  std::string PriceText() const;

  ButtonSubscriptions buttonHandlers_;
  ButtonSubscriptions stackHandlers_;
};

}  // namespace kelvard
