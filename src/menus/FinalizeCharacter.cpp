/*
 * Presents the character under construction, creationManager's tempChar, and writes level and
 * gender choices straight back to it. OnEnable subscribes the page's buttons; a press on an
 * activate button leads through Activate to Init, which redraws the texts and the perk list and
 * has the price set again. Perk rows come from a recycler, and their press tokens are kept apart
 * from handlers_, so a disable leaves them in place until the list is rebuilt or the component is
 * destroyed. Update compares points with the price each frame to caption the start button, and
 * Finalize makes the same comparison on a tap.
 */
#include "menus/FinalizeCharacter.h"

#include <algorithm>
#include <string>

#include "career/GenericOpponent.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "menus/CharacterCreation.h"
#include "menus/NameChangeMenu.h"
#include "menus/PerkButton.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/gui/TextMesh.h"
#include "presentation/DragArea.h"
#include "presentation/FollowTarget.h"
#include "presentation/GenericButton.h"
#include "presentation/ObjectRecycler.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(FinalizeCharacter);

namespace {
constexpr int kRandomNameSeeds = 1000;
constexpr float kShownRows = 6.0f;
constexpr float kLeastScroll = 0.5f;
constexpr float kFollowerStep = 0.05f;

void SetShown(const platform::Ref<GenericButton>& button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}

platform::TextMesh* CaptionOf(const platform::Ref<GenericButton>& button) {
  return button ? button->gameObject().GetComponentInChildren<platform::TextMesh>(true) : nullptr;
}

// Falls back to 1 without a player or totals, which hides both level buttons for a character at
// level 1.
int BestLevel() {
  const Player* player = Player::Instance();
  return player && player->totalStats ? player->totalStats->maxLevel : 1;
}
}  // namespace

// ---- binding ---------------------------------------------------------------------------------------------------

void FinalizeCharacter::OnEnable() {
  // Clearing first keeps a repeated enable from subscribing twice; a doubled handler would move
  // the level by two or undo a gender switch at once.
  handlers_.Clear();
  for (const auto& button : activateButtons) handlers_.Add(button, [this](GenericButton& b) { Activate(b); });
  // The deactivate button runs the same refresh as the activate buttons.
  handlers_.Add(deactivateButton, [this](GenericButton& b) { Activate(b); });
  handlers_.Add(startGameButton, [this](GenericButton& b) { Finalize(b); });
  handlers_.Add(levelAddButton, [this](GenericButton& b) { ChangeLevel(b); });
  handlers_.Add(levelMinusButton, [this](GenericButton& b) { ChangeLevel(b); });
  handlers_.Add(switchNameButton, [this](GenericButton& b) { SwitchName(b); });
  handlers_.Add(randomNameButton, [this](GenericButton& b) { RandomName(b); });
  handlers_.Add(reuseEquipmentButton, [this](GenericButton& b) { ToggleReuseEquipment(b); });
  handlers_.Add(genderButton, [this](GenericButton& b) { GenderButton_OnButtonPress(b); });
}

void FinalizeCharacter::OnDisable() { handlers_.Clear(); }

// The perk handlers capture this, so they must come off buttons that may still exist after the
// component is gone.
void FinalizeCharacter::OnDestroy() {
  handlers_.Clear();
  for (auto& [button, token] : pressTokens_) {
    if (button) button->OnButtonPress.Remove(token);
  }
  pressTokens_.clear();
}

// ---- refreshing ------------------------------------------------------------------------------------------------

void FinalizeCharacter::Activate(GenericButton& /*button*/) { Activate(); }

// Each activation resets the reuse choice to the row's visibility, so an earlier toggle does not
// last. The row needs a character record and at least two deaths: with deaths at 1 it is hidden
// and reuse is off, with 2 it shows and starts ticked.
void FinalizeCharacter::Activate() {
  if (!creationManager) return;
  Init();
  ApplyLevelRule();
  const Player* player = Player::Instance();
  const bool reuseRow = Player::GetCharacterData() && player && player->totalStats && player->totalStats->deaths > 1;
  SetShown(reuseEquipmentButton, reuseRow);
  creationManager->reuseEquipment = reuseRow;
  if (reuseEquipmentCheckmark) reuseEquipmentCheckmark->SetActive(reuseRow);
}

void FinalizeCharacter::Init() {
  if (!creationManager) return;
  const CharacterData& character = *creationManager->tempChar;
  if (levelTextObject) levelTextObject->text = "Level " + std::to_string(character.level);
  if (nameMesh) nameMesh->text = character.name;
  ShowGender();
  InitPerklist();
  creationManager->SetCharacterPrice();
}

void FinalizeCharacter::ShowGender() {
  if (platform::TextMesh* caption = CaptionOf(genderButton)) {
    caption->text = std::string(ToString(creationManager->tempChar->gender));
  }
}

// Plus stops at the lower of the best level and maxStartLevel. With a best level of 3, level 1
// shows only plus, level 2 both and level 3 only minus; with a best level of 8, plus disappears at
// 5. A best level of 1 leaves a level 1 character with neither button.
void FinalizeCharacter::ApplyLevelRule() {
  if (!creationManager) return;
  const int startLevel = creationManager->tempChar->level;
  const int best = BestLevel();
  if (startLevel <= 1) {
    SetShown(levelMinusButton, false);
    SetShown(levelAddButton, best >= 2);
  } else {
    SetShown(levelMinusButton, true);
    SetShown(levelAddButton, !(startLevel >= maxStartLevel || startLevel == best));
  }
}

// One handler serves both buttons and takes the direction from the sender. The clamp holds the
// level within 1 to 5 even if a hidden button were pressed. The manager's copy of the level is
// updated before the price is set, so the two agree by then.
void FinalizeCharacter::ChangeLevel(GenericButton& button) {
  if (!creationManager) return;
  CharacterData& character = *creationManager->tempChar;
  if (levelAddButton == &button) ++character.level;
  if (levelMinusButton == &button) --character.level;
  character.level = std::clamp(character.level, 1, maxStartLevel);
  creationManager->level = character.level;
  ApplyLevelRule();
  creationManager->SetCharacterPrice();
  if (levelTextObject) levelTextObject->text = "Level " + std::to_string(character.level);
}

// ---- the perk list ---------------------------------------------------------------------------------------------

void FinalizeCharacter::ReleaseButtons() {
  // Handlers come off before the buttons go back to the pool. A reused button would otherwise keep
  // its old handler beside the new one and run SetPerk twice for one press.
  for (auto& [button, token] : pressTokens_) {
    if (button) button->OnButtonPress.Remove(token);
  }
  pressTokens_.clear();
  for (const auto& button : perkButtons) {
    if (!button) continue;
    // Deselecting here keeps a pooled button from returning as a row that still looks chosen.
    if (button->isSelected) button->UnSelect();
    if (buttonRecycler) buttonRecycler->FreeObject(button->gameObject());
  }
  perkButtons.clear();
}

// Rebuilds all rows while holding on to the player's choice. The choice is remembered by perk id,
// not by button, since a recycled button may stand for another perk afterwards; the id must
// therefore be copied before the selection is reset and the buttons are released.
void FinalizeCharacter::InitPerklist() {
  if (!creationManager) return;
  // The pool is made on first use and kept for later rebuilds.
  if (!buttonRecycler) buttonRecycler = ObjectRecycler::Make(creationManager->perkButtonPrefab, kPoolSize);
  const std::string keep = selection ? selection->id : std::string();
  selection.Reset();
  ReleaseButtons();

  // An empty place (a first perk not chosen or not offered) shows no button.
  const CharacterData& character = *creationManager->tempChar;
  for (const std::string& perkId : character.perks) {
    if (perkId.empty()) continue;
    platform::GameObject* object = buttonRecycler->NextFree();
    PerkButton* button = object ? object->GetComponent<PerkButton>() : nullptr;
    if (!button) continue;
    // The row number counts buttons placed so far, not the position in the character's perks, so
    // skipped places leave no gap: "a", "", "b" put their buttons at y 0 and -1.
    const float row = static_cast<float>(perkButtons.size());
    if (perkButtonsPos) object->transform().SetParent(&perkButtonsPos->transform(), false);
    object->transform().localPosition = platform::Vector3{0, -row, 0};
    object->transform().localRotation = platform::Quaternion::identity();
    button->Init(perkId);
    const int token = button->OnButtonPress.Add([this](GenericButton& pressed) {
      if (auto* perkButton = dynamic_cast<PerkButton*>(&pressed)) SetPerk(*perkButton);
    });
    pressTokens_.emplace_back(platform::Ref<PerkButton>(*button), token);
    perkButtons.emplace_back(*button);
    // Testing for a selection makes the first match win if the same perk is listed twice.
    if (!keep.empty() && perkId == keep && !selection) SetPerk(*button);
  }
  // The first row takes over when nothing was chosen before or the chosen perk has left the list.
  if (!selection && !perkButtons.empty() && perkButtons.front()) SetPerk(*perkButtons.front());

  if (dragArea && dragArea->gameObject().activeInHierarchy()) {
    const float n = static_cast<float>(perkButtons.size());
    // Nine rows give a scroll range of 9 - 6 = 3; four rows would give -2, so the range is held at
    // 0.5.
    dragArea->Init(n, std::max(n - kShownRows, kLeastScroll));
    // A follower on the list's parent object takes precedence over the drag area's own. With nine
    // rows its y offset becomes 8 * 0.05 = 0.4.
    FollowTarget* follower = perkButtonsPos ? perkButtonsPos->GetComponent<FollowTarget>() : nullptr;
    if (!follower && dragArea->follower) follower = dragArea->follower.get();
    if (follower) follower->offset.y = (n - 1.0f) * kFollowerStep;
  }
}

// Both a tap and a list rebuild come through here, which keeps one row selected at a time. Tapping
// the selected row again does not deselect it. The selection changes even if there is no text
// object to describe it.
void FinalizeCharacter::SetPerk(PerkButton& button) {
  if (selection && selection.get() != &button) selection->UnSelect();
  selection = platform::Ref<PerkButton>(button);
  button.Select();
  if (!descObject || !creationManager) return;
  const Perk* perk = Perk::Find(button.id);
  // An id with no known perk clears the text, so the previous perk's description does not remain.
  descObject->text = perk ? CharacterCreation::FormatString(perk->GetDescription(creationManager->tempChar.get()), 40) +
                                "\n\n " + CharacterCreation::FormatString(Perk::GetEffectText(*perk), 39)
                          : std::string();
}

// ---- start, name, gender, reuse --------------------------------------------------------------------------------

bool FinalizeCharacter::PointsShort() const {
  // Points equal to the price are enough: at a price of 10, 9 points fall short and 10 do not.
  // Without player data the answer is false, which leads to the start and not to the store.
  const auto playerData = Player::GetPlayerData();
  return creationManager && playerData && playerData->epicPoints < creationManager->epicPrice;
}

std::string FinalizeCharacter::StartLabel() const { return PointsShort() ? kStoreLabel : kStartLabel; }

// Setting the caption every frame lets it follow changes in points or price without either having
// to announce them.
void FinalizeCharacter::Update() {
  if (!creationManager || !Player::GetPlayerData()) return;
  if (platform::TextMesh* caption = CaptionOf(startGameButton)) caption->text = StartLabel();
}

void FinalizeCharacter::Finalize(GenericButton& button) {
  if (!creationManager) return;
  // The points are read once, so one tap either opens the store board or starts the life.
  if (PointsShort()) {
    if (dummyStoreButton) dummyStoreButton->SendMessage(kStoreMessage);
    return;
  }
  // The start goes ahead only if the manager's own start button is the one pressed; a different
  // button passes the points check and then does nothing.
  if (creationManager->startGameButton == &button) creationManager->StartGame(button);
}

void FinalizeCharacter::RandomName(GenericButton& /*button*/) {
  if (!creationManager) return;
  // The gameplay stream starts from fresh entropy in every run a player
  // plays, as the clock would, and repeats a seeded run's names.
  const int seed = platform::Random::Gameplay().Range(0, kRandomNameSeeds);
  const CharacterData& character = *creationManager->tempChar;
  // The name goes to the manager along with the gender; this handler does not write the label
  // itself.
  creationManager->SetDefaultName(GenericOpponent::GetRandomName(character.religion, character.gender, seed),
                                  character.gender);
}

// Default names depend on gender, so a switch also replaces the current name, including one the
// player typed. Without player data the gender changes and the old name stays.
void FinalizeCharacter::GenderButton_OnButtonPress(GenericButton& /*button*/) {
  if (!creationManager) return;
  CharacterData& character = *creationManager->tempChar;
  character.gender = character.gender == Gender::Male ? Gender::Female : Gender::Male;
  ShowGender();
  if (const auto playerData = Player::GetPlayerData()) {
    character.name = playerData->GetDefaultName(character.religion, character.gender);
  }
  if (nameMesh) nameMesh->text = character.name;
  if (nameMenu) {
    // The name menu holds its own copy of the name, which has to be replaced as well or it would
    // still show the former one.
    nameMenu->characterName = character.name;
    nameMenu->ShowName();
  }
}

// The current name is copied into the menu before it is shown, so editing starts from that name.
void FinalizeCharacter::SwitchName(GenericButton& /*button*/) {
  if (!creationManager || !nameMenu) return;
  nameMenu->characterName = creationManager->tempChar->name;
  nameMenu->ShowName();
}

void FinalizeCharacter::ToggleReuseEquipment(GenericButton& /*button*/) {
  if (!creationManager) return;
  creationManager->reuseEquipment = !creationManager->reuseEquipment;
  if (reuseEquipmentCheckmark) reuseEquipmentCheckmark->SetActive(creationManager->reuseEquipment);
}

// Only the label changes here; the character's own name is left alone, unlike in the gender
// switch.
void FinalizeCharacter::SetDefaultName() {
  if (!creationManager || !nameMesh) return;
  const auto playerData = Player::GetPlayerData();
  if (!playerData) return;
  const CharacterData& character = *creationManager->tempChar;
  nameMesh->text = playerData->GetDefaultName(character.religion, character.gender);
}

// ---- scene data ------------------------------------------------------------------------------------------------

void FinalizeCharacter::ApplyFields(const platform::SceneFields& fields) {
  const auto button = [&fields](const char* key) { return platform::Ref<GenericButton>(fields.ComponentRef<GenericButton>(key)); };
  creationManager = fields.ComponentRef<CharacterCreation>("creationManager");
  // Emptied first so that applying the fields again does not list a button twice; objects without
  // a GenericButton are dropped.
  activateButtons.clear();
  for (platform::GameObject* object : fields.ObjectRefs("activateButtons")) {
    if (GenericButton* b = object ? object->GetComponent<GenericButton>() : nullptr) activateButtons.emplace_back(*b);
  }
  deactivateButton = button("deactivateButton");
  startGameButton = button("startGameButton");
  randomNameButton = button("randomNameButton");
  genderButton = button("genderButton");
  reuseEquipmentButton = button("reuseEquipmentButton");
  reuseEquipmentCheckmark = fields.ObjectRef("reuseEquipmentCheckmark");
  nameMenu = fields.ComponentRef<NameChangeMenu>("nameMenu");
  levelAddButton = button("levelAddButton");
  levelMinusButton = button("levelMinusButton");
  switchNameButton = button("switchNameButton");
  nameMesh = fields.ComponentRef<platform::TextMesh>("nameMesh");
  levelTextObject = fields.ComponentRef<platform::TextMesh>("levelTextObject");
  dummyStoreButton = fields.ObjectRef("dummyStoreButton");
  perkButtonsPos = fields.ObjectRef("perkButtonsPos");
  descObject = fields.ComponentRef<platform::TextMesh>("descObject");
  dragArea = fields.ComponentRef<DragArea>("dragArea");
}

}  // namespace kelvard
