#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "rules/Perk.h"

namespace platform {
class TextMesh;
}  // namespace platform

namespace kelvard {

class CharacterCreation;
class DragArea;
class GenericButton;
class ObjectRecycler;
class PerkButton;

// The first-perk list of character creation: a scrollable column of the perks
// the character may take for a level, with a title, the description of the
// chosen one and a notice when it is locked. The choice goes into the
// character under construction and into its price.
//
// Scene data: `perkButtonsPos` (object, parent of the buttons), `titleObject`,
// `descObject` (TextMesh objects), `dragArea` (object with a DragArea),
// `creationManager` (object with the CharacterCreation), `nextButton`,
// `backButton` (objects with a GenericButton), `number` (int, the level the
// list chooses for; 1 for the first perk), `lockedPerkObject` (object),
// `lockedPerkText` (TextMesh object).
class PerkSelectionMenu : public platform::Component {
 public:
  static constexpr int kPoolSize = 10;

  platform::Ref<platform::GameObject> perkButtonsPos;
  platform::Ref<platform::TextMesh> titleObject;
  platform::Ref<platform::TextMesh> descObject;
  platform::Ref<DragArea> dragArea;
  platform::Ref<CharacterCreation> creationManager;
  platform::Ref<GenericButton> nextButton;
  platform::Ref<GenericButton> backButton;
  int number = 1;
  platform::Ref<platform::GameObject> lockedPerkObject;
  platform::Ref<platform::TextMesh> lockedPerkText;
  std::shared_ptr<ObjectRecycler> buttonRecycler;
  std::vector<platform::Ref<PerkButton>> perkButtons;
  std::vector<Perk> perks;

  // The chosen button; none while nothing is offered or chosen.
  PerkButton* selection() const { return selection_.get(); }

  // Builds the list of the perks the character may take for that level,
  // keeping the chosen perk when the new offer still holds it.
  void Init(int newNumber);
  // The press handler of every list button.
  void SetPerk(PerkButton& button);

  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ReleaseButtons();
  void ShowLockNotice(const PerkButton* button);
  // The character's perk place this list writes.
  std::size_t Place() const;

  platform::Ref<PerkButton> selection_;
  std::vector<std::pair<platform::Ref<PerkButton>, int>> pressTokens_;
};

}  // namespace kelvard
