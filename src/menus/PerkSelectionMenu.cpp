/*
 * Builds the column of perk buttons for one level and writes the pressed perk into the character
 * that CharacterCreation is building. Init asks for the perks on offer, returns the old buttons to
 * the pool, takes one button per perk and hooks its press to SetPerk. SetPerk is the single path
 * for a choice, whether pressed, kept from before or taken by default, so description, lock notice
 * and price follow it together. Each press handler holds this menu's pointer, so its token is kept
 * until the handler is removed.
 */
#include "menus/PerkSelectionMenu.h"

#include <algorithm>
#include <string>

#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/TotalStats.h"
#include "menus/CharacterCreation.h"
#include "menus/PerkButton.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"
#include "presentation/DragArea.h"
#include "presentation/ObjectRecycler.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(PerkSelectionMenu);

namespace {
int AccountGlory() {
  const Player* player = Player::Instance();
  return player && player->totalStats ? player->totalStats->totalGlory : 0;
}
}  // namespace

// Level 1 writes index 3, level 2 index 4; zero and negative numbers write index 2. The perks
// vector therefore needs at least Place() + 1 entries before any access.
std::size_t PerkSelectionMenu::Place() const { return static_cast<std::size_t>(std::max(number, 0)) + 2; }

void PerkSelectionMenu::Init(int newNumber) {
  number = newNumber;
  if (titleObject) titleObject->text = "Choose Perk for level " + std::to_string(number);
  if (!creationManager) return;
  // The pool is made once and reused by later calls of Init.
  if (!buttonRecycler) buttonRecycler = ObjectRecycler::Make(creationManager->perkButtonPrefab, kPoolSize);
  CharacterData& character = *creationManager->tempChar;

  // A list opened for the first time makes room for its place; afterwards the
  // chosen perk is kept when the new offer still holds it.
  std::string keep;
  if (character.perks.size() < Place() + 1) {
    character.perks.resize(Place() + 1);
  } else if (selection_) {
    // The id is copied now, because the button behind selection_ goes back to the pool below and
    // may come out again showing another perk.
    keep = selection_->id;
  }
  // The place is emptied before GetPerkList reads the character, so the offer is worked out
  // without this list's earlier choice.
  character.perks[Place()].clear();
  perks.clear();
  for (const Perk* perk : Perk::GetPerkList(character)) {
    if (perk) perks.push_back(*perk);
  }
  selection_.Reset();

  ReleaseButtons();
  for (std::size_t i = 0; i < perks.size(); ++i) {
    platform::GameObject* object = buttonRecycler->NextFree();
    PerkButton* button = object ? object->GetComponent<PerkButton>() : nullptr;
    if (!button) continue;
    if (perkButtonsPos) object->transform().SetParent(&perkButtonsPos->transform(), false);
    // Rows go down one unit each: the first perk sits at y 0, the fourth at y -3.
    object->transform().localPosition = platform::Vector3{0, -static_cast<float>(i), 0};
    object->transform().localRotation = platform::Quaternion::identity();
    button->Init(perks[i].id);
    const int token = button->OnButtonPress.Add([this](GenericButton& pressed) {
      if (auto* perkButton = dynamic_cast<PerkButton*>(&pressed)) SetPerk(*perkButton);
    });
    pressTokens_.emplace_back(platform::Ref<PerkButton>(*button), token);
    perkButtons.emplace_back(*button);
    if (!keep.empty() && button->id == keep) SetPerk(*button);
  }
  // No earlier choice was found in the new offer, so the first button becomes the choice.
  if (!selection_) {
    if (!perkButtons.empty() && perkButtons.front()) {
      SetPerk(*perkButtons.front());
    } else {
      // Nothing on offer: the place stays empty and nothing of it is priced.
      if (descObject) descObject->text.clear();
      ShowLockNotice(nullptr);
      creationManager->SetCharacterPrice();
    }
  }
  if (dragArea) {
    const float n = static_cast<float>(perks.size());
    // Ten perks pass 10 and 4; with six or fewer the second value is held at 0 instead of going
    // negative.
    dragArea->Init(n, std::max(n - 6.0f, 0.0f));
  }
}

// Handlers come off first, since a pooled button that kept one would call SetPerk twice after its
// next use. Selected buttons are unselected before they are freed, so the next user gets them in
// their normal look.
void PerkSelectionMenu::ReleaseButtons() {
  for (auto& [button, token] : pressTokens_) {
    if (button) button->OnButtonPress.Remove(token);
  }
  pressTokens_.clear();
  for (const auto& button : perkButtons) {
    if (!button) continue;
    if (button->isSelected) button->UnSelect();
    if (buttonRecycler) buttonRecycler->FreeObject(button->gameObject());
  }
  perkButtons.clear();
}

void PerkSelectionMenu::SetPerk(PerkButton& button) {
  // Pressing the chosen button again skips UnSelect, so it never passes through the normal look.
  if (selection_ && selection_.get() != &button) selection_->UnSelect();
  selection_ = platform::Ref<PerkButton>(button);
  button.Select();
  if (!creationManager) return;
  CharacterData& character = *creationManager->tempChar;
  if (character.perks.size() < Place() + 1) character.perks.resize(Place() + 1);
  character.perks[Place()] = button.id;
  if (descObject) {
    const Perk* perk = Perk::Find(button.id);
    descObject->text = perk ? CharacterCreation::FormatString(perk->GetDescription(&character), 40) + "\n\n " +
                                  CharacterCreation::FormatString(Perk::GetEffectText(*perk), 39)
                            : std::string();
  }
  ShowLockNotice(&button);
  // The price is asked for last, once the new perk id is in the character.
  creationManager->SetCharacterPrice();
}

// A null button counts as not locked and hides the notice; Init passes it when nothing is on
// offer.
void PerkSelectionMenu::ShowLockNotice(const PerkButton* button) {
  const bool locked = button && button->isLocked;
  if (lockedPerkObject) lockedPerkObject->SetActive(locked);
  if (locked && lockedPerkText) lockedPerkText->text = UnlockManager::GetPerkLockText(button->id, AccountGlory());
}

// Pooled buttons can outlive this menu, and their handlers would then call into a destroyed
// object. The Ref test covers the opposite case, a button destroyed first.
void PerkSelectionMenu::OnDestroy() {
  for (auto& [button, token] : pressTokens_) {
    if (button) button->OnButtonPress.Remove(token);
  }
  pressTokens_.clear();
}

void PerkSelectionMenu::ApplyFields(const platform::SceneFields& fields) {
  perkButtonsPos = fields.ObjectRef("perkButtonsPos");
  titleObject = fields.ComponentRef<platform::TextMesh>("titleObject");
  descObject = fields.ComponentRef<platform::TextMesh>("descObject");
  dragArea = fields.ComponentRef<DragArea>("dragArea");
  creationManager = fields.ComponentRef<CharacterCreation>("creationManager");
  nextButton = fields.ComponentRef<GenericButton>("nextButton");
  backButton = fields.ComponentRef<GenericButton>("backButton");
  fields.Get("number", number);
  lockedPerkObject = fields.ObjectRef("lockedPerkObject");
  lockedPerkText = fields.ComponentRef<platform::TextMesh>("lockedPerkText");
}

}  // namespace kelvard
