#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "career/ButtonSubscriptions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}  // namespace platform

namespace kelvard {

class CharacterCreation;
class DragArea;
class GenericButton;
class NameChangeMenu;
class ObjectRecycler;
class PerkButton;

// The finishing page of character creation: the character's perks as a
// scrollable list with the chosen one's description, the start level with
// plus and minus, the gender, the name (random or typed), the reuse of the
// dead character's equipment, and the start button, which reads "Get More €"
// and leads to the store board while the points do not cover the price.
//
// Scene data: `creationManager` (object with the CharacterCreation),
// `activateButtons` (array of objects with a GenericButton), `deactivateButton`,
// `startGameButton`, `randomNameButton`, `genderButton` (its child TextMesh shows
// the gender), `reuseEquipmentButton`, `levelAddButton`, `levelMinusButton`,
// `switchNameButton` (objects with a GenericButton), `reuseEquipmentCheckmark`
// (object), `nameMenu` (object with the NameChangeMenu), `nameMesh`,
// `levelTextObject`, `descObject` (TextMesh objects), `dummyStoreButton` (the
// object of the camera button that leads to the store board; it is sent
// "OnMouseUpAsButtonCustom"), `perkButtonsPos` (object, parent of the list's
// buttons, optionally with a FollowTarget), `dragArea` (object with a DragArea).
class FinalizeCharacter : public platform::Component {
 public:
  static constexpr int maxStartLevel = 5;
  static constexpr int kPoolSize = 10;
  static constexpr const char* kStartLabel = "Start Game";
  static constexpr const char* kStoreLabel = "Get More \u20ac";
  static constexpr const char* kStoreMessage = "OnMouseUpAsButtonCustom";

  platform::Ref<CharacterCreation> creationManager;
  std::vector<platform::Ref<GenericButton>> activateButtons;
  platform::Ref<GenericButton> deactivateButton;
  platform::Ref<GenericButton> startGameButton;
  platform::Ref<GenericButton> randomNameButton;
  platform::Ref<GenericButton> genderButton;
  platform::Ref<GenericButton> reuseEquipmentButton;
  platform::Ref<platform::GameObject> reuseEquipmentCheckmark;
  platform::Ref<NameChangeMenu> nameMenu;
  platform::Ref<GenericButton> levelAddButton;
  platform::Ref<GenericButton> levelMinusButton;
  platform::Ref<GenericButton> switchNameButton;
  platform::Ref<platform::TextMesh> nameMesh;
  platform::Ref<platform::TextMesh> levelTextObject;
  platform::Ref<platform::GameObject> dummyStoreButton;
  platform::Ref<platform::GameObject> perkButtonsPos;
  platform::Ref<platform::TextMesh> descObject;
  platform::Ref<DragArea> dragArea;
  std::shared_ptr<ObjectRecycler> buttonRecycler;
  std::vector<platform::Ref<PerkButton>> perkButtons;
  platform::Ref<PerkButton> selection;

  // ---- handlers -------------------------------------------------------------------------------------------
  void Activate(GenericButton& button);
  void Activate();
  // The start tap: the store board while the points are short, else the start.
  void Finalize(GenericButton& button);
  void ChangeLevel(GenericButton& button);
  void SwitchName(GenericButton& button);
  void RandomName(GenericButton& button);
  void ToggleReuseEquipment(GenericButton& button);
  void GenderButton_OnButtonPress(GenericButton& button);

  // Shows the default name for the character's religion and gender.
  void SetDefaultName();
  void Init();
  void InitPerklist();
  void SetPerk(PerkButton& button);
  // Shows or hides the level buttons for the level and the account's best level.
  void ApplyLevelRule();
  // The start button's caption for the points and the price.
  std::string StartLabel() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  bool PointsShort() const;
  void ShowGender();
  void ReleaseButtons();

  ButtonSubscriptions handlers_;
  std::vector<std::pair<platform::Ref<PerkButton>, int>> pressTokens_;
};

}  // namespace kelvard
