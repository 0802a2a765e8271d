/*
 * Fills and switches the panels of a character sheet: overview, perks, equipment, home, and the
 * choice lists opened from the last two. ApplyFields takes templates and references from the
 * scene, Awake wires the tabs, and Initialize builds the four main panels and opens a section.
 * ShowSection is the path for a change of panel: it records the section, builds the equipment or
 * skin list if asked for, and slides the old panel out and the new one in. A chosen item or skin
 * goes through Equip or EquipSkin, which change the character data, rebuild what shows it and
 * return to the equipment panel.
 */
#include "menus/CharacterMainViewController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "combat/Warrior.h"
#include "core/CharacterData.h"
#include "core/PlayerController.h"
#include "menus/CharacterMenu.h"
#include "menus/CharacterMenuDetailsPanel.h"
#include "menus/CharacterPerkPanel.h"
#include "menus/CharacterStatBar.h"
#include "menus/EmptyEquipmentSlotPanel.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/Image.h"
#include "platform/gui/Text.h"
#include "presentation/SceneObjectTools.h"
#include "presentation/VerticalListController.h"
#include "core/GameVersion.h"
#include "rules/Aging.h"
#include "rules/CharacterFactory.h"
#include "rules/CharacterSkinManager.h"
#include "rules/EquipmentContainer.h"
#include "rules/EquipmentSelection.h"
#include "rules/HomeUpgrade.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterMainViewController);

namespace {

using Section = CharacterMainViewController::Section;
using Slot = Equipment::Slot;

// The order here is the order of rows in BuildEquipment. A slot left out, such as Belt, gets no
// row there.
constexpr std::array<Slot, 6> kEquipmentRows{Slot::WeaponHand, Slot::ShieldHand, Slot::Hat,
                                             Slot::Beard,      Slot::Chest,      Slot::Wrist};

// Tells BuildChangeEquipment when to offer the "None" row. The two hand slots answer false, so
// their lists come without it.
bool HasNoEquipmentRow(Slot slot) {
  return slot == Slot::Hat || slot == Slot::Beard || slot == Slot::Belt || slot == Slot::Chest || slot == Slot::Wrist;
}

// Compares the id with the mapped values of both tables, not with their keys, so it has to walk
// through them. BuildPerks uses it to leave these perks out of the list.
bool IsClanOrReligionPerk(const std::string& id) {
  const auto matches = [&id](const auto& table) {
    return std::ranges::any_of(table, [&id](const auto& entry) { return entry.second == id; });
  };
  return matches(Perk::clanPerks()) || matches(Perk::religionPerks());
}

// Gives null when the row holds no text, so a template without one costs the label but not the
// row.
platform::Text* FirstText(platform::GameObject& object) {
  return SceneObjectTools::FindComponentInTree<platform::Text>(object);
}

platform::Button* FirstButton(platform::GameObject& object) {
  return SceneObjectTools::FindComponentInTree<platform::Button>(object);
}

// Returns null for an unset template, a missing parent or a failed instantiation. Callers test for
// that and leave the row out, so a scene that lacks one template still gets its other rows.
platform::GameObject* MakeChild(const platform::ObjectTemplate& made, platform::RectTransform* parent) {
  if (!made.valid() || !parent) return nullptr;
  platform::GameObject* object = made.Instantiate();
  if (!object) return nullptr;
  object->SetActive(true);
  object->transform().SetParent(&parent->transform(), false);
  return object;
}

// Slides follow real time while the game stands (nearly) still, so a paused game still switches panels.
platform::TimeKind SlideClock() {
  return platform::Time::timeScale <= 0.5f ? platform::TimeKind::Real : platform::TimeKind::Game;
}

// A row template read once: the lists are rebuilt often, and a template named by
// resource would be read and parsed again for every row.
void GetRowTemplate(const platform::SceneFields& fields, std::string_view key, platform::ObjectTemplate& out) {
  // A missing key, a value without a "resource" string and a failed load all fall through to
  // GetTemplate below.
  const platform::Json* value = fields.Find(key);
  if (value && value->is_object() && value->contains("resource") && (*value)["resource"].is_string()) {
    const std::string path = (*value)["resource"].get<std::string>();
    if (auto spec = platform::Resources::LoadJson(path)) {
      out = platform::ObjectTemplate::FromSpec(std::move(*spec), path);
      return;
    }
  }
  fields.GetTemplate(key, out);
}

}  // namespace

// Looks the name up by the enum's number, so kNames must keep the order in which Section declares
// its values. A number past the end, 9 or more, gives "Unknown".
std::string_view ToString(Section section) {
  static constexpr std::array<std::string_view, 9> kNames{
      "Unknown", "Overview", "Perks", "Equipment", "Home", "ChangeEquipment", "ChangeSkin", "NewBuilding",
      "UpgradeBuilding"};
  const auto i = static_cast<std::size_t>(section);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

// Takes in the data and builds the four main panels from it. With a null character the fields are
// still set but nothing is built or shown. ApplyFields must have run before, since the builders
// return at once when their panel reference is unset.
void CharacterMainViewController::Initialize(CharacterData* character, CareerData* career, CharacterMenu* sheet,
                                             bool playerView, CharacterData* otherFighter,
                                             std::optional<std::vector<Adventure::Tag>> adventureTags) {
  characterData = character;
  careerData = career;
  menu = sheet;
  isPlayer = playerView;
  opponent = otherFighter;
  tags = std::move(adventureTags);
  if (!characterData) return;
  // Both fighters get the same rule, written in two ways: with zero or one item selected, a
  // selection is made for them. It comes before the builders, which read the equipment.
  if (characterData->selectedEquipment.size() < 2) characterData->AutoSelectEquipment();
  if (opponent && opponent->selectedEquipment.size() <= 1) opponent->AutoSelectEquipment();
  BuildOverview();
  BuildPerks();
  BuildHome();
  BuildEquipment();
  // The three tabs beside the overview start switched off at the hidden position, from where
  // ShowSection slides one in. A slide left over from an earlier call is cancelled first, or it
  // would go on moving the panel.
  for (platform::RectTransform* panel : {perksContentPanel.get(), equipmentContentPanel.get(), homeContentPanel.get()}) {
    if (!panel) continue;
    platform::Tween::Cancel(panel->gameObject());
    SetPanelX(*panel, kHiddenX);
    panel->gameObject().SetActive(false);
  }
  // The section is put aside and reset to Unknown because ShowSection returns early when asked for
  // the section it already holds. Without the reset, a second Initialize on the equipment tab
  // would leave that panel hidden.
  const Section remembered = CurrentSection;
  const auto rememberedParams = CurrentSectionParams;
  CurrentSection = Section::Unknown;
  if (remembered == Section::Unknown) {
    ShowSection(Section::Overview);
  } else {
    ShowSection(remembered, rememberedParams);
  }
}

void CharacterMainViewController::ClearPanel(platform::RectTransform* panel) {
  if (!panel) return;
  // This is a copy: SetParent(nullptr) takes the child out of the panel, which would disturb a
  // loop over the live list. Detaching before Destroy also means the panel holds no old rows when
  // new ones are added, whenever the destruction takes effect.
  const auto children = panel->transform().children();
  for (platform::Transform* child : children) {
    child->SetParent(nullptr, false);
    platform::GameObject::Destroy(child->gameObject());
  }
}

float CharacterMainViewController::PanelX(const platform::RectTransform& panel) { return panel.offsetMin.x; }

// Moves both edges by the same amount, so the width stays. A panel from 0 to 300 moved to 500 ends
// up from 500 to 800. PanelX reads the left edge back as the start of the next slide.
void CharacterMainViewController::SetPanelX(platform::RectTransform& panel, float x) {
  const float width = panel.offsetMax.x - panel.offsetMin.x;
  panel.offsetMin.x = x;
  panel.offsetMax.x = x + width;
  panel.transform().localPosition.x = x;
}

// Makes one bar for each effect type that has a noticeable level. Equip calls it again because a
// changed item can change the levels.
void CharacterMainViewController::BuildOverview() {
  platform::RectTransform* panel = overViewContentPanel.get();
  if (!panel || !characterData) return;
  // The panel is active while its rows are made and gets its former state back at the end, so a
  // rebuild behind another tab does not bring it into view.
  const bool wasActive = panel->gameObject().activeSelf();
  panel->gameObject().SetActive(true);
  ClearPanel(panel);
  for (int i = 0; i < Perk::kEffectTypeCount; ++i) {
    const auto type = static_cast<Perk::EffectType>(i);
    const int always = Perk::GetAlwaysLevel(*characterData, opponent, type, Tags());
    const float conditional = Perk::GetConditionalLevel(*characterData, type, nullptr, Tags());
    // The test is on the size of the sum, so negative levels get a bar too. Levels of 2 and 0.5
    // give 2.5 and a bar; 0 and 0.005 stay under the limit and give none.
    if (std::fabs(static_cast<float>(always) + conditional) <= 0.01f) continue;
    platform::GameObject* row = MakeChild(statBarTemplate, panel);
    CharacterStatBar* bar = row ? SceneObjectTools::FindComponentInTree<CharacterStatBar>(*row) : nullptr;
    if (!bar) continue;
    bar->Init(*characterData, opponent, type, Tags());
    // The detail lines lie below the folded bar: shown only while it is open.
    if (bar->effectsByConditionText) {
      platform::Ref<platform::GameObject> details = &bar->effectsByConditionText->gameObject();
      // If the text sits on the bar's own object, switching it off would hide the whole bar, so it
      // is then left alone.
      if (details.get() != &bar->gameObject()) {
        details->SetActive(bar->ShowFullInfo);
        // The handler holds a Ref and tests it, since a rebuild can destroy the row while the
        // handler still exists.
        bar->ContentModeChanged.Add([details](bool expanded) {
          if (details) details->SetActive(expanded);
        });
      }
    }
    WatchExpansion(*bar, *panel);
  }
  panel->gameObject().SetActive(wasActive);
}

// Puts the aging card first, when there is aging, and then the character's perks in their stored
// order. Blank ids, clan and religion perks, and ids that Perk::Get does not find are passed over.
void CharacterMainViewController::BuildPerks() {
  platform::RectTransform* panel = perksContentPanel.get();
  if (!panel || !characterData) return;
  ClearPanel(panel);
  if (characterData->aging > 0) AddPanelForPerk(Aging::GetAgingAsPerk(characterData->aging), panel);
  for (const std::string& id : characterData->perks) {
    if (id.empty() || IsClanOrReligionPerk(id)) continue;
    if (const auto perk = Perk::Get(id)) AddPanelForPerk(*perk, panel);
  }
}

// Lists the owned buildings and refills availableHomeUpgrades, from which both building views take
// their offers. It therefore has to run before either view is made, and again once the owned
// buildings change.
void CharacterMainViewController::BuildHome() {
  platform::RectTransform* panel = homeContentPanel.get();
  if (!panel || !characterData) return;
  ClearPanel(panel);
  availableHomeUpgrades.clear();
  for (const Perk* building : Perk::GetAvailableBuildingPerkList(*characterData)) {
    // Stored as copies, so the later views do not depend on the pointers of this list.
    if (building) availableHomeUpgrades.push_back(*building);
  }
  for (const Perk& building : characterData->homeUpgrades) {
    CharacterPerkPanel* card = AddPanelForPerk(building, panel);
    // Cards without an upgrade, and those on a sheet that is not the player's, stay as plain cards
    // that fold open and shut.
    if (!card || !isPlayer || !HomeUpgrade::BuildingHasUpgradeAvailable(*characterData, building)) continue;
    card->SetUpgradeAvailableIcon(true);
    // The building is captured by value because the click comes long after this loop has ended.
    // The view is made before ShowSection, which builds the equipment and skin lists itself but
    // not the building views.
    AddRowButton(*card, "Upgrade", [this, building] {
      MakeUpgradeBuildingView(building);
      ShowSection(Section::UpgradeBuilding);
    });
  }
  if (isPlayer && HomeUpgrade::NewBuildingsAvailable(*characterData)) {
    if (platform::GameObject* row = MakeChild(emptyHomePanelTemplate, panel)) {
      if (platform::Button* button = FirstButton(*row)) button->onClick.Add([this] { HandleAddNewBuildingButtonClicked(); });
    }
  }
}

// The view has to be filled first: ShowSection merely slides in what the panel already holds.
void CharacterMainViewController::HandleAddNewBuildingButtonClicked() {
  MakeNewBuildingView();
  ShowSection(Section::NewBuilding);
}

// Shows the worn items and the outfit. On the player's own sheet cards get a "Change" button and
// empty slots get a row of their own; on another sheet empty slots are left out.
void CharacterMainViewController::BuildEquipment() {
  platform::RectTransform* panel = equipmentContentPanel.get();
  if (!panel || !characterData) return;
  const bool wasActive = panel->gameObject().activeSelf();
  panel->gameObject().SetActive(true);
  ClearPanel(panel);
  for (const Slot slot : kEquipmentRows) {
    // The beard row exists for male characters alone, whether the slot is filled or not.
    if (slot == Slot::Beard && characterData->gender != Gender::Male) continue;
    if (const auto item = characterData->GetEquipmentPerkForSlot(slot)) {
      CharacterPerkPanel* card = AddPanelForPerk(*item, panel);
      if (card && isPlayer) AddRowButton(*card, "Change", [this, slot] { ShowEquipmentStore(slot); });
    } else if (isPlayer) {
      platform::GameObject* row = MakeChild(emptySlotPanelTemplate, panel);
      if (auto* empty = row ? SceneObjectTools::FindComponentInTree<EmptyEquipmentSlotPanel>(*row) : nullptr) {
        empty->Initialize(slot, [this](Slot chosen) { ShowEquipmentStore(chosen); });
      }
    }
  }
  // The outfit is no equipment slot, so it comes after the loop, read from the current texture. On
  // a sheet that is not the player's it appears only if it has a description.
  const Perk outfit = CharacterSkinManager::GetSkinDataAsPerk(characterData->Texture());
  if (isPlayer || !outfit.GetDescription().empty()) {
    CharacterPerkPanel* card = AddPanelForPerk(outfit, panel);
    if (card && isPlayer) AddRowButton(*card, "Change", [this] { ShowSkinStore(); });
  }
  panel->gameObject().SetActive(wasActive);
}

// Fills the list of items offered for one slot. ShowSection calls it on entering the section, so
// the offer is worked out anew from the character's present state.
void CharacterMainViewController::BuildChangeEquipment(Slot slot) {
  platform::RectTransform* panel = equipmentChangeContentPanel.get();
  if (!panel || !characterData) return;
  std::vector<EquipmentContainer> offer = EquipmentSelection(slot, *characterData).availableEquipment;
  // Sorts the highest OrderNum to the top. The sort is stable, so entries with equal numbers keep
  // the order in which EquipmentSelection gave them: numbers 1, 3a, 3b become 3a, 3b, 1.
  std::ranges::stable_sort(offer, [this](const EquipmentContainer& a, const EquipmentContainer& b) {
    return a.OrderNum(characterData) > b.OrderNum(characterData);
  });
  ClearPanel(panel);
  MakeBackButton(panel);
  if (HasNoEquipmentRow(slot)) {
    if (platform::GameObject* row = MakeChild(noEquipmentRowTemplate, panel)) {
      if (platform::Text* text = FirstText(*row)) text->text = "None";
      // An empty item id makes Equip clear the slot without putting anything in it.
      if (platform::Button* button = FirstButton(*row)) button->onClick.Add([this, slot] { Equip(std::nullopt, slot); });
    }
  }
  for (const EquipmentContainer& entry : offer) {
    CharacterPerkPanel* card = AddPanelForEquipment(entry, panel);
    if (!card) continue;
    // The slot is Undefined when ShowSection was called without a parameter. The cards are then
    // for viewing, with no button to press.
    if (slot != Slot::Undefined) {
      // Label and action are left blank here because SetupEquipmentButton gets the bare button,
      // and its result tells whether the card takes the owned background.
      if (platform::GameObject* button = AddRowButton(*card, {}, {})) {
        const auto state = CharacterMenuPurchases::SetupEquipmentButton(*button, entry, slot, *this);
        if (state.ownedBackground) MarkOwned(*card);
      }
    }
    platform::Ref<CharacterMenu> sheet = menu;
    // Opening the card previews the item and folding it ends the preview. The entry is captured by
    // value, so the pointer handed to PreviewEquipment points into the handler's own copy and not
    // into the local list, which is gone by then.
    card->ContentModeChanged.Add([sheet, entry](bool expanded) {
      if (sheet) sheet->PreviewEquipment(expanded ? &entry : nullptr);
    });
  }
}

// Works like BuildChangeEquipment, but for outfits and without sorting: the cards keep the order
// of the id list.
void CharacterMainViewController::BuildChangeSkin() {
  platform::RectTransform* panel = skinChangeContentPanel.get();
  if (!panel || !characterData) return;
  ClearPanel(panel);
  MakeBackButton(panel);
  for (const std::string& id : CharacterSkinManager::GetAvailableSkinIds(*characterData)) {
    CharacterPerkPanel* card = AddPanelForSkin(id, panel);
    if (!card) continue;
    if (platform::GameObject* button = AddRowButton(*card, {}, {})) {
      const auto state = CharacterMenuPurchases::SetupSkinButton(*button, id, *this);
      if (state.ownedBackground) MarkOwned(*card);
    }
    platform::Ref<CharacterMenu> sheet = menu;
    CharacterData* shown = characterData;
    card->ContentModeChanged.Add([sheet, shown, id](bool expanded) {
      // Folding reads Texture() at that moment instead of a value saved when the list was built,
      // so the figure goes back to the skin it wears now.
      if (sheet && shown) sheet->SetCharacterSkin(expanded ? id : shown->Texture());
    });
  }
}

// Offers buildings for slots that are still empty. Its source is the list BuildHome filled last,
// not a fresh query.
void CharacterMainViewController::MakeNewBuildingView() {
  platform::RectTransform* panel = homeNewBuildingContentPanel.get();
  if (!panel || !characterData) return;
  ClearPanel(panel);
  MakeBackButton(panel);
  for (const Perk& building : availableHomeUpgrades) {
    const auto slot = HomeUpgrade::GetSlot(building.id);
    // A building whose slot is already taken is left out, since it belongs to the upgrade view:
    // with one building owned in a slot, other candidates for that slot are skipped here.
    const bool slotTaken = std::ranges::any_of(characterData->homeUpgrades, [slot](const Perk& owned) {
      return HomeUpgrade::GetSlot(owned.id) == slot;
    });
    if (slotTaken) continue;
    const auto perk = CharacterMenuPurchases::GetBuildingCardPerk(building);
    if (!perk) continue;
    CharacterPerkPanel* card = AddPanelForPerk(*perk, panel);
    if (!card) continue;
    if (platform::GameObject* button = AddRowButton(*card, {}, {})) {
      CharacterMenuPurchases::SetupBuildingButton(*button, building, CharacterMenuPurchases::BuildingView::NewBuilding,
                                                  *this);
    }
  }
}

// Shows the one upgrade for the given building: the first available candidate that shares its
// slot. With no such candidate, or no card perk for it, the panel keeps just its back button.
void CharacterMainViewController::MakeUpgradeBuildingView(const Perk& building) {
  platform::RectTransform* panel = homeUpgradeContentPanel.get();
  if (!panel) return;
  ClearPanel(panel);
  MakeBackButton(panel);
  const auto slot = HomeUpgrade::GetSlot(building.id);
  const auto upgrade = std::ranges::find_if(availableHomeUpgrades, [slot](const Perk& candidate) {
    return HomeUpgrade::GetSlot(candidate.id) == slot;
  });
  if (upgrade == availableHomeUpgrades.end()) return;
  const auto perk = CharacterMenuPurchases::GetBuildingCardPerk(*upgrade);
  if (!perk) return;
  CharacterPerkPanel* card = AddPanelForPerk(*perk, panel);
  if (!card) return;
  if (platform::GameObject* button = AddRowButton(*card, {}, {})) {
    CharacterMenuPurchases::SetupBuildingButton(*button, *upgrade, CharacterMenuPurchases::BuildingView::UpgradeBuilding,
                                                *this);
  }
  // The height is set before the card is opened, so that the opening already works with it. The
  // card starts unfolded because it is the sole one in this view.
  card->fullHeight = kUpgradeCardHeight;
  card->SetContentMode(true, true);
}

// Makes a folding card for a perk and hooks it to its list. The list builders, the equipment and
// skin variants included, come through here, so a change affects those cards as well. The result
// is null if no card could be made.
CharacterPerkPanel* CharacterMainViewController::AddPanelForPerk(const Perk& perk, platform::RectTransform* listPanel) {
  platform::GameObject* row = MakeChild(perkPanelTemplate, listPanel);
  if (!row) return nullptr;
  CharacterPerkPanel* card = SceneObjectTools::FindComponentInTree<CharacterPerkPanel>(*row);
  if (!card) {
    // A row without a card component would stay in the list as an empty entry, so it is removed
    // again.
    platform::GameObject::Destroy(*row);
    return nullptr;
  }
  // Looks at the row object itself and not at its children, so a button deeper in the template is
  // not taken for the header.
  card->Initialize(perk, characterData);
  // The card's own button is its header: a tap folds it open or shut.
  if (platform::Button* header = row->GetComponent<platform::Button>()) {
    platform::Ref<CharacterPerkPanel> folded = card;
    header->onClick.Add([folded] {
      if (folded) folded->ToggleContentMode();
    });
  }
  WatchExpansion(*card, *listPanel);
  return card;
}

CharacterPerkPanel* CharacterMainViewController::AddPanelForEquipment(const EquipmentContainer& entry,
                                                                      platform::RectTransform* listPanel) {
  const auto perk = CharacterMenuPurchases::GetEquipmentCardPerk(entry);
  return perk ? AddPanelForPerk(*perk, listPanel) : nullptr;
}

CharacterPerkPanel* CharacterMainViewController::AddPanelForSkin(const std::string& skinId,
                                                                 platform::RectTransform* listPanel) {
  const auto perk = CharacterMenuPurchases::GetSkinCardPerk(skinId);
  return perk ? AddPanelForPerk(*perk, listPanel) : nullptr;
}

// Reports openings to HandlePanelExpanded. A card's folding is ignored, so when that method folds
// the former card, the event does not lead back into it.
void CharacterMainViewController::WatchExpansion(CharacterMenuDetailsPanel& card, platform::RectTransform& listPanel) {
  platform::Ref<CharacterMenuDetailsPanel> watched = &card;
  platform::Ref<platform::RectTransform> list = &listPanel;
  card.ContentModeChanged.Add([this, watched, list](bool expanded) {
    if (expanded && watched && list) HandlePanelExpanded(*watched, *list);
  });
}

// Keeps one card open per list. If card A is open and B opens, A is folded and B is remembered; a
// card open in another list is not touched, because the map is keyed by panel.
void CharacterMainViewController::HandlePanelExpanded(CharacterMenuDetailsPanel& card,
                                                      const platform::RectTransform& listPanel) {
  const auto it = activePanels.find(&listPanel);
  if (it != activePanels.end()) {
    CharacterMenuDetailsPanel* before = it->second.get();
    // The former card may have been destroyed by a rebuild, be the same card opened again, or have
    // been folded by hand. In those cases there is nothing to fold.
    if (before && before != &card && before->ShowFullInfo) before->SetContentMode(false, true);
  }
  activePanels[&listPanel] = &card;
}

void CharacterMainViewController::SetupButtonTransform(platform::RectTransform& button) {
  button.transform().localPosition = {};
  button.transform().localScale = platform::Vector3::one();
  // The UI runs down from the top: the band 2 % to 22 % above the card's bottom edge.
  button.anchorMin = {0.25f, 0.78f};
  button.anchorMax = {0.75f, 0.98f};
  button.pivot = {0.5f, 0.95f};
  // With zero offsets the button fills its anchor band exactly. On a card 400 wide and 200 high it
  // runs from 100 to 300 across and from 156 to 196 down.
  button.offsetMin = {};
  button.offsetMax = {};
}

// Puts a button on the card that shows while the card is open. An empty label keeps the template's
// text and an empty action adds no handler; callers that pass both set the button up themselves
// through the returned pointer.
platform::GameObject* CharacterMainViewController::AddRowButton(CharacterPerkPanel& card, const std::string& label,
                                                                std::function<void()> action) {
  if (!rowButtonTemplate.valid()) return nullptr;
  platform::GameObject* button = rowButtonTemplate.Instantiate();
  if (!button) return nullptr;
  button->transform().SetParent(&card.transform(), false);
  if (auto* rect = button->GetComponent<platform::RectTransform>()) SetupButtonTransform(*rect);
  if (!label.empty()) {
    if (platform::Text* text = FirstText(*button)) text->text = label;
  }
  if (action) {
    if (platform::Button* pressed = FirstButton(*button)) pressed->onClick.Add(std::move(action));
  }
  // The start state is taken from the card, since the handler below reacts to later changes only.
  button->SetActive(card.ShowFullInfo);
  platform::Ref<platform::GameObject> shown = button;
  card.ContentModeChanged.Add([shown](bool expanded) {
    if (shown) shown->SetActive(expanded);
  });
  return button;
}

void CharacterMainViewController::MarkOwned(CharacterPerkPanel& card) const {
  // Without a sprite in the scene fields the card keeps the background of its template.
  if (ownedItemBackgroundSprite.empty()) return;
  if (auto* background = card.GetComponent<platform::Image>()) background->texture = ownedItemBackgroundSprite;
}

void CharacterMainViewController::MakeBackButton(platform::RectTransform* listPanel) {
  // Made before the rows, so it stays the panel's first child.
  if (platform::GameObject* back = MakeChild(backButtonTemplate, listPanel)) {
    if (platform::Button* button = FirstButton(*back)) button->onClick.Add([this] { Back(); });
  }
}

// Makes a row with one button. No text keeps the template's own label, while a given text replaces
// it. A row without a button is still returned, so the result does not prove that the action was
// attached.
platform::GameObject* CharacterMainViewController::AddSimpleButtonPanel(platform::RectTransform* listPanel,
                                                                        const std::optional<std::string>& text,
                                                                        std::function<void()> action) {
  platform::GameObject* row = MakeChild(simpleButtonPanelTemplate, listPanel);
  if (!row) return nullptr;
  if (text) {
    if (platform::Text* label = FirstText(*row)) label->text = *text;
  }
  platform::Button* button = FirstButton(*row);
  if (!button) {
    if (GameVersion::ShouldDebug()) platform::Debug::Log("Null button!");
  } else if (action) {
    button->onClick.Add(std::move(action));
  }
  return row;
}

// Gives null for Unknown and for a panel the scene did not name. ShowSection then slides the old
// panel out and nothing in.
platform::RectTransform* CharacterMainViewController::PanelFor(Section section) const {
  switch (section) {
    case Section::Overview: return overViewContentPanel.get();
    case Section::Perks: return perksContentPanel.get();
    case Section::Equipment: return equipmentContentPanel.get();
    case Section::Home: return homeContentPanel.get();
    case Section::ChangeEquipment: return equipmentChangeContentPanel.get();
    case Section::ChangeSkin: return skinChangeContentPanel.get();
    case Section::NewBuilding: return homeNewBuildingContentPanel.get();
    case Section::UpgradeBuilding: return homeUpgradeContentPanel.get();
    case Section::Unknown: break;
  }
  return nullptr;
}

// Switches to a section, with the slot as parameter for ChangeEquipment. Callers of the two
// building sections must have made the view beforehand.
void CharacterMainViewController::ShowSection(Section section, std::optional<Equipment::Slot> parameter) {
  // Comes before the early return, so asking for the section already open still ends a preview.
  if (menu) menu->PreviewEquipment(nullptr);
  // The parameter counts too: going from the hat list to the wrist list is a change, though the
  // section stays ChangeEquipment.
  if (section == CurrentSection && parameter == CurrentSectionParams) return;
  CurrentSection = section;
  CurrentSectionParams = parameter;
  platform::RectTransform* oldPanel = currentContentPanel.get();
  if (section == Section::ChangeEquipment) BuildChangeEquipment(parameter.value_or(Slot::Undefined));
  if (section == Section::ChangeSkin) BuildChangeSkin();
  platform::RectTransform* newPanel = PanelFor(section);
  if (characterData) {
    platform::Trace::Line("character: " + characterData->name + " " + std::string(ToString(section)));
  }
  // Slides still running are stopped on both panels. Otherwise, on a quick return to a panel, its
  // unfinished slide-out would pull against the new slide and switch the panel off at its end.
  if (oldPanel) platform::Tween::Cancel(oldPanel->gameObject());
  if (newPanel) platform::Tween::Cancel(newPanel->gameObject());
  if (infoScroll) infoScroll->content = newPanel;
  // Old and new are the same panel when just the slot changed. It must not slide out then, as it
  // would be switched off while in use.
  if (oldPanel && oldPanel != newPanel) Slide(*oldPanel, kHiddenX, kSlideOutSeconds, platform::Ease::InQuad, true);
  if (newPanel) {
    // Switched on before the slide, since the earlier slide-out or Initialize left it inactive.
    newPanel->gameObject().SetActive(true);
    Slide(*newPanel, 0.0f, kSlideInSeconds, platform::Ease::OutQuad, false);
  }
  currentContentPanel = newPanel;
  if (newPanel) {
    if (auto* list = newPanel->GetComponent<VerticalListController>()) list->UpdateList();
  }
}

// Starts from where the panel stands now, not from a fixed edge, so a slide that was cut short
// goes on without a jump. The handlers hold a Ref because the panel may be gone before the slide
// ends.
void CharacterMainViewController::Slide(platform::RectTransform& panel, float toX, float seconds, platform::Ease ease,
                                        bool deactivateAtEnd) {
  platform::Ref<platform::RectTransform> moved = &panel;
  auto handle = platform::Tween::Value(panel.gameObject(), PanelX(panel), toX, seconds,
                                       [moved](float x) {
                                         if (moved) SetPanelX(*moved, x);
                                       })
                    .SetEase(ease)
                    .SetClock(SlideClock());
  if (deactivateAtEnd) {
    handle.OnComplete([moved] {
      if (moved) moved->gameObject().SetActive(false);
    });
  }
}

// Moves the marker to the height of the given tab. The distance is measured on screen but applied
// to the marker's offsets, so the two need not share a parent.
void CharacterMainViewController::MoveSectionHighlight(const platform::RectTransform& target) {
  if (!sectionHighlighter) return;
  platform::Tween::Cancel(sectionHighlighter->gameObject());
  const float from = sectionHighlighter->ScreenRect().y;
  const float to = target.ScreenRect().y;
  platform::Ref<platform::RectTransform> marker = sectionHighlighter;
  // The tween reports the whole shift so far, while the offsets need the part added since the last
  // call. For a way of 60, reports of 20, 45 and 60 add 20, 25 and 15. The sum lives in shared
  // storage so that it lasts between calls.
  auto moved = std::make_shared<float>(0.0f);
  platform::Tween::Value(sectionHighlighter->gameObject(), 0.0f, to - from, kHighlightSeconds,
                         [marker, moved](float shift) {
                           if (!marker) return;
                           const float step = shift - *moved;
                           *moved = shift;
                           // Both edges take the same step, which keeps the marker's height.
                           marker->offsetMin.y += step;
                           marker->offsetMax.y += step;
                         })
      .SetEase(platform::Ease::OutCirc)
      .SetRealTime();
}

// Goes one level up and returns true, or returns false when there is no level above, which leaves
// the step back to the caller.
bool CharacterMainViewController::Back() {
  switch (CurrentSection) {
    case Section::Unknown:
    case Section::Overview: return false;
    case Section::ChangeEquipment:
    // The lists return to the tab they were opened from. The highlight stays where it is, because
    // opening a list did not move it.
    case Section::ChangeSkin: ShowSection(Section::Equipment); return true;
    case Section::NewBuilding:
    case Section::UpgradeBuilding: ShowSection(Section::Home); return true;
    case Section::Perks:
    case Section::Equipment:
    case Section::Home:
      // Here the tab itself changes without a tap on it, so the highlight has to be moved by hand.
      if (overViewButtonTransform) MoveSectionHighlight(*overViewButtonTransform);
      ShowSection(Section::Overview);
      return true;
  }
  return false;
}

// Clears the slot and, if an id is given, puts that item in. The data is changed first, then the
// panels and the figure are rebuilt from it, and last the equipment section is shown.
void CharacterMainViewController::Equip(const std::optional<std::string>& itemId, Equipment::Slot slot) {
  if (!characterData) return;
  characterData->Unequip(slot);
  if (itemId) {
    characterData->selectedEquipment.push_back(*itemId);
    characterData->SetEquipmentPerks();
    // The warrior in the home scene wears the item as well, if there is one; with no controller or
    // no figure this step is skipped.
    const PlayerController* home = PlayerController::Instance();
    if (Warrior* figure = home ? home->combatController.get() : nullptr) {
      platform::GameObject* item = CharacterFactory::GetEquipment(*itemId, characterData->gender == Gender::Female);
      Equipment* mounted = item ? item->GetComponent<Equipment>() : nullptr;
      if (mounted) {
        // SetEquipment hands back the piece it replaced, and this method has to destroy it. An
        // object made without an Equipment component cannot be worn and is destroyed below.
        if (Equipment* replaced = figure->SetEquipment(*mounted, true)) {
          platform::GameObject::Destroy(replaced->gameObject());
        }
      } else if (item) {
        platform::GameObject::Destroy(*item);
      }
    }
  }
  // Both panels depend on the worn items: the first shows them, the second the levels they lead
  // to. The list whose button was pressed is not cleared here; ShowSection slides it out.
  BuildEquipment();
  BuildOverview();
  if (menu) menu->MakeCharacter();
  if (menu) menu->PreviewEquipment(nullptr);
  ShowSection(Section::Equipment);
  if (slot == Slot::ShieldHand && platform::SceneManager::GetActiveScene().name == "Home") {
    if (PlayerController* home = PlayerController::Instance()) home->SetHomeShield();
  }
}

// The texture is stored first because BuildEquipment reads it back for the outfit card. The
// overview is not rebuilt here, unlike in Equip.
void CharacterMainViewController::EquipSkin(const std::string& skinId) {
  if (!characterData) return;
  characterData->SetTexture(skinId);
  if (menu) menu->SetCharacterSkin(skinId);
  BuildEquipment();
  ShowSection(Section::Equipment);
}

// This and the next four methods pass the call on to the menu and do nothing without one.
void CharacterMainViewController::RefreshEpic() {
  if (menu) menu->RefreshEpic();
}
void CharacterMainViewController::RefreshMoney() {
  if (menu) menu->RefreshMoney();
}
void CharacterMainViewController::Refresh() {
  if (menu) menu->Refresh();
}
void CharacterMainViewController::OpenSilverStore() {
  if (menu) menu->OpenSilverStore();
}
void CharacterMainViewController::OpenEpicStore() {
  if (menu) menu->OpenEpicStore();
}

// Ties a tab to its section; a tab missing from the scene is skipped. The highlight is moved here
// and not in ShowSection, so opening a list from within a tab leaves it in place.
void CharacterMainViewController::BindTab(platform::Button* tab, Section section) {
  if (!tab) return;
  platform::Ref<platform::Button> pressed = tab;
  tab->onClick.Add([this, pressed, section] {
    if (pressed) {
      if (auto* rect = pressed->GetComponent<platform::RectTransform>()) MoveSectionHighlight(*rect);
    }
    ShowSection(section);
  });
}

// The tab references must be set by ApplyFields before this runs, since a null tab gets no
// handler.
void CharacterMainViewController::Awake() {
  BindTab(overviewTab.get(), Section::Overview);
  BindTab(perksTab.get(), Section::Perks);
  BindTab(equipmentTab.get(), Section::Equipment);
  BindTab(homeTab.get(), Section::Home);
}

// Reads the templates once, for the many rebuilds that follow. A panel left unset makes its
// builder return at once, and an unset template makes MakeChild return null.
void CharacterMainViewController::ApplyFields(const platform::SceneFields& fields) {
  GetRowTemplate(fields, "statBarTemplate", statBarTemplate);
  GetRowTemplate(fields, "perkPanelTemplate", perkPanelTemplate);
  GetRowTemplate(fields, "emptySlotPanelTemplate", emptySlotPanelTemplate);
  GetRowTemplate(fields, "simpleButtonPanelTemplate", simpleButtonPanelTemplate);
  GetRowTemplate(fields, "emptyHomePanelTemplate", emptyHomePanelTemplate);
  GetRowTemplate(fields, "noEquipmentRowTemplate", noEquipmentRowTemplate);
  GetRowTemplate(fields, "rowButtonTemplate", rowButtonTemplate);
  GetRowTemplate(fields, "backButtonTemplate", backButtonTemplate);
  infoScroll = fields.ComponentRef<platform::ScrollRect>("infoScroll");
  sectionHighlighter = fields.ComponentRef<platform::RectTransform>("sectionHighlighter");
  overViewButtonTransform = fields.ComponentRef<platform::RectTransform>("overViewButtonTransform");
  overViewContentPanel = fields.ComponentRef<platform::RectTransform>("overViewContentPanel");
  perksContentPanel = fields.ComponentRef<platform::RectTransform>("perksContentPanel");
  equipmentContentPanel = fields.ComponentRef<platform::RectTransform>("equipmentContentPanel");
  skinChangeContentPanel = fields.ComponentRef<platform::RectTransform>("skinChangeContentPanel");
  equipmentChangeContentPanel = fields.ComponentRef<platform::RectTransform>("equipmentChangeContentPanel");
  homeContentPanel = fields.ComponentRef<platform::RectTransform>("homeContentPanel");
  homeNewBuildingContentPanel = fields.ComponentRef<platform::RectTransform>("homeNewBuildingContentPanel");
  homeUpgradeContentPanel = fields.ComponentRef<platform::RectTransform>("homeUpgradeContentPanel");
  fields.Get("ownedItemBackgroundSprite", ownedItemBackgroundSprite);
  overviewTab = fields.ComponentRef<platform::Button>("overviewTab");
  perksTab = fields.ComponentRef<platform::Button>("perksTab");
  equipmentTab = fields.ComponentRef<platform::Button>("equipmentTab");
  homeTab = fields.ComponentRef<platform::Button>("homeTab");
}

}  // namespace kelvard
