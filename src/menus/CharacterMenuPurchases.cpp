/*
 * Decides what a shop card's button says and does, and carries out the purchase behind its press.
 * The state of an item's or outfit's button comes first from whether it is worn or owned, then
 * from its price; the Setup methods write that state and bind the matching press. A paid press
 * goes through one of two payment helpers, and a false from them ends the purchase before anything
 * is recorded. Once paid, the goods go into the character's record and the sheet is told to show
 * them. The class keeps no state of its own: balances, unlocks and characters live with the
 * player, the persistent data and the sheet.
 */
#include "menus/CharacterMenuPurchases.h"

#include <algorithm>
#include <vector>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "online/SocialManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"
#include "presentation/OverlayMessageManager.h"
#include "presentation/SoundManager.h"
#include "rules/CharacterSkinManager.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/HomeUpgrade.h"

namespace kelvard {

namespace {

using Action = CharacterMenuPurchases::Action;
using ButtonState = CharacterMenuPurchases::ButtonState;

bool Holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Keeps a list free of duplicates when an id is recorded again; the order of the existing entries
// stays as it was.
void AddOnce(std::vector<std::string>& list, const std::string& id) {
  if (!Holds(list, id)) list.push_back(id);
}

// Without a career the balance counts as 0, so a refusal then names the full price as missing.
int CareerMoney() {
  const auto career = Player::GetCareerData();
  return career ? career->money : 0;
}

// Epic points are kept in the player's data, while silver is kept in the career; no player counts
// as 0.
int AccountEpicPoints() {
  const auto player = Player::GetPlayerData();
  return player ? player->epicPoints : 0;
}

// The item a shop entry sells (its model's id where the model is known).
std::string ItemId(const EquipmentContainer& entry) { return entry.itemModel ? entry.itemModel->id : entry.id; }

// Pays silver; a refusal says how much is missing and opens the store's silver page.
bool PaySilverOrVisitStore(CharacterMenuPurchases::Sheet& sheet, int price) {
  // Read ahead of the payment, so the message works out the shortage from the balance the attempt
  // started with.
  const int money = CareerMoney();
  if (Player::PaySilver(price)) return true;
  OverlayMessageManager::ShowMessage(CharacterMenuPurchases::kNotEnoughSilverTitle,
                                     CharacterMenuPurchases::NotEnoughSilverText(price, money));
  sheet.OpenSilverStore();
  return false;
}

// The epic twin of PaySilverOrVisitStore: true means the points are spent, and false means the
// message and the store page have already been shown, so the caller only has to return.
bool PayEpicOrVisitStore(CharacterMenuPurchases::Sheet& sheet, int price) {
  const int epicPoints = AccountEpicPoints();
  if (Player::PayEpic(price)) return true;
  OverlayMessageManager::ShowMessage(CharacterMenuPurchases::kNotEnoughEpicTitle,
                                     CharacterMenuPurchases::NotEnoughEpicText(price, epicPoints));
  sheet.OpenEpicStore();
  return false;
}

// Binds a press to a button that stays with its card; the handler does nothing
// once the button is gone.
template <class Fn>
void Bind(platform::GameObject& button, Fn fn) {
  auto* control = button.GetComponent<platform::Button>();
  // An object without a Button keeps its written label but gets no press.
  if (!control) return;
  platform::Ref<platform::GameObject> alive(button);
  // Only the button is checked at the press. The handlers bound in this class also hold a plain
  // pointer to the sheet, so the sheet must outlive any press on its buttons.
  control->onClick.Add([alive, fn] {
    if (alive) fn();
  });
}

}  // namespace

// ---- texts -----------------------------------------------------------------------------------

std::string CharacterMenuPurchases::NotEnoughSilverText(int price, int money) {
  // Expects a price above the balance: price 500 with 320 in hand gives "You need $180 more". A
  // balance at or above the price would print zero or a negative number.
  return "You need $" + std::to_string(price - money) + " more";
}

std::string CharacterMenuPurchases::NotEnoughEpicText(int price, int epicPoints) {
  return "You need €" + std::to_string(price - epicPoints) + " more";
}

// Only direct children are searched, so a Text deeper down or on the button's own object keeps its
// words. The default state, {}, blanks the label and disables the button, which is how the Setup
// methods show goods they can't offer.
ButtonState CharacterMenuPurchases::WriteButton(platform::GameObject& button, const ButtonState& state) {
  for (platform::Transform* child : button.transform().children()) {
    if (auto* text = child->gameObject().GetComponent<platform::Text>()) text->text = state.label;
  }
  if (auto* control = button.GetComponent<platform::Button>()) control->interactable = state.interactable();
  return state;
}

// ---- the cards' perks ---------------------------------------------------------------------------

std::optional<Perk> CharacterMenuPurchases::GetEquipmentCardPerk(const EquipmentContainer& entry) {
  return Equipment::GetEquipmentPerk(entry.id);
}

std::optional<Perk> CharacterMenuPurchases::GetSkinCardPerk(const std::string& skinId) {
  // The outfit's perk would fall back to the plain outfit for an unknown id.
  if (!CharacterSkinManager::GetSkin(skinId)) return std::nullopt;
  // The id is known here, so the perk describes the outfit that was asked for.
  return CharacterSkinManager::GetSkinDataAsPerk(skinId);
}

// The price serves only as a gate; the card then shows the perk looked up by id, not the one
// passed in, and that lookup may also come back empty.
std::optional<Perk> CharacterMenuPurchases::GetBuildingCardPerk(const Perk& building) {
  if (!GetBuildingPrice(building)) return std::nullopt;
  return Perk::Get(building.id);
}

// ---- items ------------------------------------------------------------------------------------

bool CharacterMenuPurchases::IsSelected(const EquipmentContainer& entry) {
  // Asks for the player's own character, not the one the sheet shows; without a character nothing
  // counts as worn.
  const auto character = Player::GetCharacterData();
  return character && Holds(character->selectedEquipment, entry.id);
}

bool CharacterMenuPurchases::IsOwned(const EquipmentContainer& entry) {
  const auto character = Player::GetCharacterData();
  if (character && Holds(character->equipment, entry.id)) return true;
  // The account-wide list holds item ids (promo codes and rewards add them too).
  return EquipmentPersistentData::IsUnlocked(entry.id);
}

// The order of the tests matters: worn beats owned, and owned beats any price, so an item already
// held is never offered for sale. An epic price is tested ahead of a silver one: costEpic 5 gives
// "Buy € 5" whatever costSilver says. "Free" is left for entries where both prices are exactly 0.
ButtonState CharacterMenuPurchases::GetEquipmentButton(const EquipmentContainer& entry) {
  if (IsSelected(entry)) return {"Equipped", Action::None, false};
  if (IsOwned(entry)) return {"Equip", Action::Equip, true};
  if (entry.costEpic >= 1) return {"Buy € " + std::to_string(entry.costEpic), Action::Purchase, false};
  if (entry.costSilver >= 1) return {"Buy $" + std::to_string(entry.costSilver), Action::Purchase, false};
  // A negative price is never paid.
  if (entry.costSilver != 0 || entry.costEpic != 0) return {"Equip", Action::Equip, true};
  return {"Free", Action::Equip, true};
}

ButtonState CharacterMenuPurchases::SetupEquipmentButton(platform::GameObject& button, const EquipmentContainer& entry,
                                                          Equipment::Slot slot, Sheet& sheet) {
  const ButtonState state = WriteButton(button, GetEquipmentButton(entry));
  Sheet* target = &sheet;
  if (state.action == Action::Equip) {
    // The id is copied into the handler, since the entry is only a reference that may be gone by
    // the time of the press.
    Bind(button, [target, id = entry.id, slot] { target->Equip(id, slot); });
  } else if (state.action == Action::Purchase) {
    // The whole entry is copied for the same reason; Purchase needs its prices, cost type, model
    // and name.
    Bind(button, [target, entry, slot] { Purchase(*target, entry, slot); });
  }
  return state;
}

void CharacterMenuPurchases::Purchase(Sheet& sheet, const EquipmentContainer& entry, Equipment::Slot slot) {
  using Cost = EquipmentContainer::CostType;
  const int price = entry.costType == Cost::Silver ? entry.costSilver : entry.costEpic;
  // The line above gives None the epic price, but it is dropped here before that price is used, so
  // from now on "not silver" means epic.
  if (entry.costType == Cost::None) return;
  if (price <= 0) {
    // Nothing to pay: the item is simply worn.
    sheet.Equip(entry.id, slot);
    return;
  }
  const bool silver = entry.costType == Cost::Silver;
  // Nothing above this line has changed the character or the account, so a refused payment leaves
  // both as they were.
  if (silver ? !PaySilverOrVisitStore(sheet, price) : !PayEpicOrVisitStore(sheet, price)) return;
  SoundManager::PlaySound(silver ? SoundManager::SoundEffect::PayMoney : SoundManager::SoundEffect::PayEpic);

  // Ownership, the unlock and the perk's name use this id, while Equip is given the entry's own
  // id. The two differ only where the entry has a model with another id.
  const std::string itemId = ItemId(entry);
  platform::Trace::Line("buy: " + itemId + " " + (silver ? "silver " : "epic ") + std::to_string(price));
  // Without a character the item is still unlocked for the account further down.
  if (const auto character = Player::GetCharacterData()) AddOnce(character->equipment, itemId);
  sheet.Equip(entry.id, slot);
  sheet.RefreshEpic();
  sheet.RefreshMoney();
  if (slot == Equipment::Slot::Beard) {
    SocialManager::ReportAchievement(SocialManager::Achievement::SantaClaus, 100.0);
  }
  // Comes before the save below, so that the unlock is already recorded when an epic purchase is
  // stored.
  EquipmentPersistentData::Unlock(itemId);
  // The lower balance is already stored; the goods must not wait for the sheet to close.
  if (!silver) SaveManager::Save(false);

  const auto perk = Equipment::GetEquipmentPerk(itemId);
  // The banner names the item's perk, or the entry's own name when it has no perk.
  OverlayMessageManager::ShowMessage(perk ? perk->name : entry.data.name, kPurchasedText);
}

// ---- outfits ------------------------------------------------------------------------------------

bool CharacterMenuPurchases::IsSkinOwned(const std::string& skinId, const CharacterData& shown) {
  // Asks the character passed in, unlike IsOwned, which asks the player's own; an account-wide
  // unlock counts for whichever character is shown.
  return Holds(shown.availableSkins, skinId) || EquipmentPersistentData::IsUnlocked(skinId);
}

// As with items, worn comes before owned and owned before price. An outfit costing 500 of type
// Money reads "Buy $500", and after the purchase "Equip" or "Equipped".
ButtonState CharacterMenuPurchases::GetSkinButton(const CharacterSkin& skin, const CharacterData& shown) {
  using Requirement = CharacterSkin::RequirementType;
  if (shown.Texture() == skin.id) return {"Equipped", Action::None, false};
  if (IsSkinOwned(skin.id, shown)) return {"Equip", Action::Equip, true};
  if (skin.requirementAmount <= 0) return {"Free", Action::Equip, true};
  if (skin.requirementType == Requirement::Money) {
    return {"Buy $" + std::to_string(skin.requirementAmount), Action::Purchase, false};
  }
  if (skin.requirementType == Requirement::EpicPoints) {
    return {"Buy € " + std::to_string(skin.requirementAmount), Action::Purchase, false};
  }
  // A perk's outfit (or one without a price type) is worn for nothing.
  return {"Equip", Action::Purchase, false};
}

ButtonState CharacterMenuPurchases::SetupSkinButton(platform::GameObject& button, const std::string& skinId,
                                                     Sheet& sheet) {
  const CharacterSkin* skin = CharacterSkinManager::GetSkin(skinId);
  const CharacterData* shown = sheet.ShownCharacter();
  // An unknown outfit or an empty sheet gives a blank, disabled button with no press bound.
  if (!skin || !shown) return WriteButton(button, {});
  const ButtonState state = WriteButton(button, GetSkinButton(*skin, *shown));
  Sheet* target = &sheet;
  if (state.action == Action::Equip) {
    // Only the id is captured; the outfit and the shown character are looked up afresh when the
    // button is pressed.
    Bind(button, [target, skinId] { target->EquipSkin(skinId); });
  } else if (state.action == Action::Purchase) {
    Bind(button, [target, skinId] { PurchaseSkin(*target, skinId); });
  }
  return state;
}

void CharacterMenuPurchases::PurchaseSkin(Sheet& sheet, const std::string& skinId) {
  using Requirement = CharacterSkin::RequirementType;
  // Looked up again because the press comes later than the setup; an unknown or Unallowed outfit
  // ends here without payment.
  const CharacterSkin* skin = CharacterSkinManager::GetSkin(skinId);
  if (!skin || skin->requirementType == Requirement::Unallowed) return;
  const bool silver = skin->requirementType == Requirement::Money;
  const bool epic = skin->requirementType == Requirement::EpicPoints;
  if ((!silver && !epic) || skin->requirementAmount <= 0) {
    // Nothing is paid or recorded: the outfit is only put on.
    sheet.EquipSkin(skinId);
    return;
  }
  const int price = skin->requirementAmount;
  if (silver ? !PaySilverOrVisitStore(sheet, price) : !PayEpicOrVisitStore(sheet, price)) return;
  SoundManager::PlaySound(silver ? SoundManager::SoundEffect::PayMoney : SoundManager::SoundEffect::PayEpic);

  // The outfit goes to the shown character, where IsSkinOwned looks for it, and AddOnce keeps a
  // repeat purchase from listing it twice.
  if (CharacterData* shown = sheet.ShownCharacter()) AddOnce(shown->availableSkins, skinId);
  sheet.EquipSkin(skinId);
  sheet.RefreshEpic();
  sheet.RefreshMoney();
  EquipmentPersistentData::Unlock(skinId);
  // Follows both records above, so they are in place when the spent points are stored; a silver
  // purchase does not save here.
  if (epic) SaveManager::Save(false);
  OverlayMessageManager::ShowMessage(skin->name, kPurchasedText);
}

// ---- buildings --------------------------------------------------------------------------------

std::optional<int> CharacterMenuPurchases::GetBuildingPrice(const Perk& building) {
  return HomeUpgrade::GetUpgradeCost(building.id);
}

std::string CharacterMenuPurchases::GetBuildingLabel(BuildingView view, int price) {
  return (view == BuildingView::NewBuilding ? "Buy $" : "Upgrade $") + std::to_string(price);
}

std::string CharacterMenuPurchases::GetBuildingBannerTitle(BuildingView view) {
  return view == BuildingView::NewBuilding ? "New Building" : "Building Upgraded";
}

// A building already held is refused at once, because the trial copy would contain it whether or
// not AddHomeUpgrade accepted it. Otherwise the building is added to the copy and looked for
// there, and the real character stays unchanged.
bool CharacterMenuPurchases::WillTakeBuilding(const CharacterData& character, const Perk& building) {
  // The record's own rule decides, tried on a copy.
  const auto holds = [&](const CharacterData& c) {
    return std::any_of(c.homeUpgrades.begin(), c.homeUpgrades.end(), [&](const Perk& p) { return p.id == building.id; });
  };
  if (holds(character)) return false;
  CharacterData trial = character;
  trial.AddHomeUpgrade(building);
  return holds(trial);
}

ButtonState CharacterMenuPurchases::SetupBuildingButton(platform::GameObject& button, const Perk& building,
                                                         BuildingView view, Sheet& sheet) {
  const auto price = GetBuildingPrice(building);
  // No price means the building is not sold: the button is blank and cannot be pressed.
  if (!price) return WriteButton(button, {});
  const ButtonState state = WriteButton(button, {GetBuildingLabel(view, *price), Action::Purchase, false});
  Sheet* target = &sheet;
  Bind(button, [target, building, view] { PayForBuilding(*target, building, view); });
  return state;
}

void CharacterMenuPurchases::PayForBuilding(Sheet& sheet, const Perk& building, BuildingView view) {
  // Price and character are read at the press, so the sum charged is the current one even if the
  // label was written earlier.
  const auto price = GetBuildingPrice(building);
  const CharacterData* shown = sheet.ShownCharacter();
  if (!price || !shown) return;
  // Must come before the payment: AddHomeUpgrade may leave the building out, and the silver would
  // be gone by then.
  if (!WillTakeBuilding(*shown, building)) {
    platform::Debug::LogWarning("The home keeps its building; " + building.id + " is not built and not paid.");
    return;
  }
  if (!PaySilverOrVisitStore(sheet, *price)) return;
  OverlayMessageManager::ShowMessage(GetBuildingBannerTitle(view), building.name);
  BuyHomeUpgrade(sheet, building);
  // BuyHomeUpgrade ends by rebuilding the sheet at its current section, so the switch to the Home
  // section has to follow it.
  sheet.ShowHomePerks();
}

// Takes no payment itself; the caller must have charged the silver and checked WillTakeBuilding.
// The price is read here only for the two log events, as 0 if there is none.
void CharacterMenuPurchases::BuyHomeUpgrade(Sheet& sheet, const Perk& building) {
  CharacterData* shown = sheet.ShownCharacter();
  if (shown) shown->AddHomeUpgrade(building);
  const std::string price = std::to_string(GetBuildingPrice(building).value_or(0));
  GameStats::Log("use_silver", {{"amount", price}, {"context", "home_upgrade"}});
  GameStats::Log("home_upgrade", {{"building", building.id}, {"cost", price}});
  // In the player's view this is the same record, which already holds it.
  if (const auto player = Player::GetCharacterData(); player && player.get() != shown) {
    player->AddHomeUpgrade(building);
  }
  // With no HomeUpgrade instance present, the building is only recorded and no object is set.
  if (HomeUpgrade* home = HomeUpgrade::Instance()) home->SetBuildingObject(building.id);
  SocialManager::ReportAchievement(SocialManager::Achievement::HomeBoy, 100.0);
  sheet.Refresh();
}

}  // namespace kelvard
