#pragma once

#include <optional>
#include <string>

#include "rules/CharacterSkin.h"
#include "rules/Equipment.h"
#include "rules/EquipmentContainer.h"
#include "rules/Perk.h"

namespace platform {
class GameObject;
}

namespace kelvard {

class CharacterData;

// The character sheet as a shop: the buttons of the change-equipment,
// change-outfit, new-building and upgrade views (label, state and action),
// the payments in silver and epic points, the refusal that sends the player
// to the store, and what a purchase records.
//
// The sheet places the row buttons; each Setup...Button here writes the
// label into every Text among the button's direct children, sets whether it
// can be pressed and binds its press (the button's own platform::Button).
class CharacterMenuPurchases {
 public:
  // What a purchase asks of the sheet it was made in (the section area and
  // the sheet frame together).
  class Sheet {
   public:
    virtual ~Sheet() = default;
    // The character the sheet shows (the player's own in the player's view).
    virtual CharacterData* ShownCharacter() = 0;
    virtual void Equip(const std::optional<std::string>& itemId, Equipment::Slot slot) = 0;
    virtual void EquipSkin(const std::string& skinId) = 0;
    // Shows the Home section.
    virtual void ShowHomePerks() = 0;
    virtual void RefreshEpic() = 0;
    virtual void RefreshMoney() = 0;
    // Rebuilds the whole sheet at the section it shows.
    virtual void Refresh() = 0;
    virtual void OpenSilverStore() = 0;
    virtual void OpenEpicStore() = 0;
  };

  enum class Action { None, Equip, Purchase };
  struct ButtonState {
    std::string label;
    Action action = Action::None;
    // The card gets the section area's owned-item background.
    bool ownedBackground = false;
    bool interactable() const { return action != Action::None; }
  };

  enum class BuildingView { NewBuilding, UpgradeBuilding };

  // ---- the cards' perks -------------------------------------------------------------------
  // None for an entry, outfit or building that gets no card (its perk or price is unknown).
  static std::optional<Perk> GetEquipmentCardPerk(const EquipmentContainer& entry);
  static std::optional<Perk> GetSkinCardPerk(const std::string& skinId);
  static std::optional<Perk> GetBuildingCardPerk(const Perk& building);

  // ---- items --------------------------------------------------------------------------------
  // The player's character wears the entry's item.
  static bool IsSelected(const EquipmentContainer& entry);
  // The player's character owns it, or the account has it unlocked.
  static bool IsOwned(const EquipmentContainer& entry);
  static ButtonState GetEquipmentButton(const EquipmentContainer& entry);
  // Returns the state written, so the sheet can give the card its background.
  static ButtonState SetupEquipmentButton(platform::GameObject& button, const EquipmentContainer& entry,
                                          Equipment::Slot slot, Sheet& sheet);
  static void Purchase(Sheet& sheet, const EquipmentContainer& entry, Equipment::Slot slot);

  // ---- outfits ------------------------------------------------------------------------------
  static bool IsSkinOwned(const std::string& skinId, const CharacterData& shown);
  // Action::Equip stands for EquipSkin and Action::Purchase for PurchaseSkin.
  static ButtonState GetSkinButton(const CharacterSkin& skin, const CharacterData& shown);
  static ButtonState SetupSkinButton(platform::GameObject& button, const std::string& skinId, Sheet& sheet);
  static void PurchaseSkin(Sheet& sheet, const std::string& skinId);

  // ---- buildings ----------------------------------------------------------------------------
  // The silver price; none for a building that is not sold.
  static std::optional<int> GetBuildingPrice(const Perk& building);
  static std::string GetBuildingLabel(BuildingView view, int price);
  static std::string GetBuildingBannerTitle(BuildingView view);
  // The character would take the building (it may refuse one of the same slot).
  static bool WillTakeBuilding(const CharacterData& character, const Perk& building);
  static ButtonState SetupBuildingButton(platform::GameObject& button, const Perk& building, BuildingView view,
                                         Sheet& sheet);
  // The building button's press: pays, then BuyHomeUpgrade and the Home section.
  static void PayForBuilding(Sheet& sheet, const Perk& building, BuildingView view);
  static void BuyHomeUpgrade(Sheet& sheet, const Perk& building);

  // ---- texts ---------------------------------------------------------------------------------
  static constexpr const char* kPurchasedText = "purchased";
  static constexpr const char* kNotEnoughSilverTitle = "Not enough $ Silver";
  static constexpr const char* kNotEnoughEpicTitle = "Not enough € Epic Points";
  static std::string NotEnoughSilverText(int price, int money);
  static std::string NotEnoughEpicText(int price, int epicPoints);

 private:
  static ButtonState WriteButton(platform::GameObject& button, const ButtonState& state);
};

}  // namespace kelvard
