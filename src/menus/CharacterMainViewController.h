/*
 * Declares the controller that moves the character sheet between its sections.
 * CharacterMenu::Refresh hands it the records through Initialize, both when the sheet opens and
 * when the player returns from the store, so the call must bear repeating on a live object. The
 * Show methods are thin calls of ShowSection, which takes the section and, where needed, an
 * equipment slot. Purchases work on the sheet through the CharacterMenuPurchases::Sheet overrides.
 * Character, career and opponent are plain pointers that this class does not own, so they must
 * outlive it.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "career/Adventure.h"
#include "menus/CharacterMenuPurchases.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Button.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/ScrollRect.h"
#include "platform/tween/Tween.h"
#include "rules/Equipment.h"
#include "rules/Perk.h"

namespace kelvard {

class CareerData;
class CharacterData;
class CharacterMenu;
class CharacterMenuDetailsPanel;
class CharacterPerkPanel;
class EquipmentContainer;

// The sheet's section area: a scroll view whose content is one of eight
// panels (four sections chosen by tabs and four views reached from them),
// switched with slides. It answers Back, keeps one expanded card per list,
// and equips items and outfits.
class CharacterMainViewController : public platform::Component, public CharacterMenuPurchases::Sheet {
 public:
  // Unknown is the starting value of CurrentSection, so a fresh controller counts as showing none
  // of the eight real sections.
  enum class Section : int {
    Unknown = 0,
    Overview = 1,
    Perks = 2,
    Equipment = 3,
    Home = 4,
    ChangeEquipment = 5,
    ChangeSkin = 6,
    NewBuilding = 7,
    UpgradeBuilding = 8,
  };

  static constexpr float kHiddenX = -1000.0f;
  // Durations are in seconds, the unit Slide takes. An outgoing and an incoming slide run one
  // after the other would take 0.2 + 0.3 = 0.5 seconds.
  static constexpr float kSlideOutSeconds = 0.2f;
  static constexpr float kSlideInSeconds = 0.3f;
  static constexpr float kHighlightSeconds = 0.15f;
  static constexpr float kUpgradeCardHeight = 300.0f;

  Section CurrentSection = Section::Unknown;
  // Goes with CurrentSection: ChangeEquipment needs a slot to say which items to list, while the
  // other Show methods pass no parameter.
  std::optional<Equipment::Slot> CurrentSectionParams;

  platform::ObjectTemplate statBarTemplate;
  platform::ObjectTemplate perkPanelTemplate;
  platform::ObjectTemplate emptySlotPanelTemplate;
  platform::ObjectTemplate simpleButtonPanelTemplate;
  platform::ObjectTemplate emptyHomePanelTemplate;
  platform::ObjectTemplate noEquipmentRowTemplate;
  platform::ObjectTemplate rowButtonTemplate;
  platform::ObjectTemplate backButtonTemplate;

  platform::Ref<platform::ScrollRect> infoScroll;
  platform::Ref<platform::RectTransform> sectionHighlighter;
  platform::Ref<platform::RectTransform> overViewButtonTransform;
  platform::Ref<platform::RectTransform> overViewContentPanel;
  platform::Ref<platform::RectTransform> perksContentPanel;
  platform::Ref<platform::RectTransform> equipmentContentPanel;
  platform::Ref<platform::RectTransform> skinChangeContentPanel;
  platform::Ref<platform::RectTransform> equipmentChangeContentPanel;
  platform::Ref<platform::RectTransform> homeContentPanel;
  platform::Ref<platform::RectTransform> homeNewBuildingContentPanel;
  platform::Ref<platform::RectTransform> homeUpgradeContentPanel;
  std::string ownedItemBackgroundSprite;
  platform::Ref<platform::RectTransform> currentContentPanel;
  CharacterData* characterData = nullptr;
  // May be null: CharacterMenu::Refresh passes its career on without requiring one, though it
  // stops before Initialize when there is no character.
  CareerData* careerData = nullptr;
  platform::Ref<CharacterMenu> menu;
  bool isPlayer = false;
  std::vector<Perk> availableHomeUpgrades;
  // Keyed by the list's address, so a list has at most one entry and the lists do not disturb each
  // other. The key is a bare pointer: it neither keeps the list alive nor shows that it is gone,
  // so an entry must not outlast its list.
  std::map<const platform::RectTransform*, platform::Ref<CharacterMenuDetailsPanel>> activePanels;
  CharacterData* opponent = nullptr;
  // No value means that no adventure tags were given, which is different from an empty list.
  // Tags() keeps that difference by returning null only in the first case.
  std::optional<std::vector<Adventure::Tag>> tags;
  // The tabs of the layout; each shows its section and slides the marker to itself.
  platform::Ref<platform::Button> overviewTab;
  platform::Ref<platform::Button> perksTab;
  platform::Ref<platform::Button> equipmentTab;
  platform::Ref<platform::Button> homeTab;

  // CharacterMenu passes itself as the sheet and the opposite of its opponent flag as playerView.
  // The character is not null on that path, but the career and the other fighter may be.
  void Initialize(CharacterData* character, CareerData* career, CharacterMenu* sheet, bool playerView,
                  CharacterData* otherFighter, std::optional<std::vector<Adventure::Tag>> adventureTags);
  void ShowSection(Section section, std::optional<Equipment::Slot> parameter = std::nullopt);
  void ShowOverview() { ShowSection(Section::Overview); }
  void ShowPerks() { ShowSection(Section::Perks); }
  void ShowEquipment() { ShowSection(Section::Equipment); }
  void ShowHomePerks() override { ShowSection(Section::Home); }
  void ShowSkinStore() { ShowSection(Section::ChangeSkin); }
  // The one shortcut that passes a parameter: without the slot, ShowSection could not tell which
  // kind of equipment to offer.
  void ShowEquipmentStore(Equipment::Slot slot) { ShowSection(Section::ChangeEquipment, slot); }
  void HandleAddNewBuildingButtonClicked();
  void MoveSectionHighlight(const platform::RectTransform& target);
  // The result decides what Escape does in CharacterMenu::Update: true means the press was used up
  // here, false makes the sheet close. Returning true without changing anything would leave Escape
  // unable to close the sheet.
  bool Back();
  // The item is optional but the slot is not, so the call still names a place on the body when it
  // names no item.
  void Equip(const std::optional<std::string>& itemId, Equipment::Slot slot) override;
  void EquipSkin(const std::string& skinId) override;

  // The three AddPanel methods return a pointer, while AddRowButton and MarkOwned take a
  // reference, so a result must be checked for null before it is passed on.
  CharacterPerkPanel* AddPanelForPerk(const Perk& perk, platform::RectTransform* listPanel);
  CharacterPerkPanel* AddPanelForEquipment(const EquipmentContainer& entry, platform::RectTransform* listPanel);
  CharacterPerkPanel* AddPanelForSkin(const std::string& skinId, platform::RectTransform* listPanel);
  static void SetupButtonTransform(platform::RectTransform& button);
  void MakeBackButton(platform::RectTransform* listPanel);
  void MakeNewBuildingView();
  void MakeUpgradeBuildingView(const Perk& building);
  platform::GameObject* AddSimpleButtonPanel(platform::RectTransform* listPanel, const std::optional<std::string>& text,
                                             std::function<void()> action);
  // The list is passed along with the card because activePanels is looked up by list, and the card
  // alone does not say which entry it belongs to.
  void HandlePanelExpanded(CharacterMenuDetailsPanel& card, const platform::RectTransform& listPanel);

  // The panel a section shows (the change views as last built).
  platform::RectTransform* PanelFor(Section section) const;
  // A panel's slide position (its horizontal offset in its parent).
  static float PanelX(const platform::RectTransform& panel);
  static void SetPanelX(platform::RectTransform& panel, float x);
  static void ClearPanel(platform::RectTransform* panel);

  // What a purchase asks of the sheet.
  CharacterData* ShownCharacter() override { return characterData; }
  void RefreshEpic() override;
  void RefreshMoney() override;
  void Refresh() override;
  void OpenSilverStore() override;
  void OpenEpicStore() override;

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void BuildOverview();
  void BuildPerks();
  void BuildHome();
  void BuildEquipment();
  void BuildChangeEquipment(Equipment::Slot slot);
  void BuildChangeSkin();
  // The pointer leads into the tags member, so it must not be kept across an Initialize that
  // replaces the tags.
  const TagList* Tags() const { return tags ? &*tags : nullptr; }
  platform::GameObject* AddRowButton(CharacterPerkPanel& card, const std::string& label, std::function<void()> action);
  void WatchExpansion(CharacterMenuDetailsPanel& card, platform::RectTransform& listPanel);
  void MarkOwned(CharacterPerkPanel& card) const;
  // With deactivateAtEnd the panel is to be switched off once the movement is over, not at its
  // start, or it would vanish before it had slid away.
  void Slide(platform::RectTransform& panel, float toX, float seconds, platform::Ease ease, bool deactivateAtEnd);
  void BindTab(platform::Button* tab, Section section);
};

std::string_view ToString(CharacterMainViewController::Section section);

}  // namespace kelvard
