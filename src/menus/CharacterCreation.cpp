/*
 * Lets the player assemble a character from perk buttons, prices it in epic points, and turns it
 * into the current life. Start builds the clan, religion and personality stacks and selects the
 * first button of each through the handlers that taps use. Those handlers mark the button, write
 * its perk id into a fixed place in tempChar->perks and recompute epicPrice, which Update displays
 * and StartGame charges. Handlers are bound in OnEnable and dropped in OnDisable. StartGame must
 * pay first, read the previous character before replacing it, and save before the region loads.
 */
#include "menus/CharacterCreation.h"

#include <algorithm>
#include <utility>

#include "career/AdventureManager.h"
#include "career/GenericOpponent.h"
#include "career/Region.h"
#include "core/CharacterData.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "menus/FinalizeCharacter.h"
#include "menus/PerkButton.h"
#include "menus/PerkSelectionMenu.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Trace.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"
#include "presentation/LoadingScreen.h"
#include "rules/CharacterFactory.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/Perk.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterCreation);

namespace {
// Indices into tempChar->perks. StartGame reads the first perk from the last of these places, so
// the numbers must stay distinct and agree with whatever fills the list.
constexpr std::size_t kClanPlace = 0;
constexpr std::size_t kReligionPlace = 1;
constexpr std::size_t kPersonalityPlace = 2;
constexpr std::size_t kFirstPerkPlace = 3;
// Equals LevelPrice(2), which is 0 + 20, so a start at level 2 is preselected only when its level
// price can be paid.
constexpr int kEpicForSecondLevel = 20;
constexpr const char* kFemaleModel = "BasicWarriorFemale";
constexpr const char* kBeardMark = "beard_";

int AccountGlory() {
  const Player* player = Player::Instance();
  return player && player->totalStats ? player->totalStats->totalGlory : 0;
}

// An id that Perk::Find does not know costs 0, so it leaves the total price unchanged.
int EpicCostOf(const std::string& perkId) {
  const Perk* perk = Perk::Find(perkId);
  return perk ? perk->epicCost : 0;
}

// The blank line between description and effect text survives the wrapping, because FormatString
// passes on words that contain a newline unsplit. An unknown perk gives an empty text.
std::string DescriptionOf(const std::string& perkId, const CharacterData& character) {
  const Perk* perk = Perk::Find(perkId);
  if (!perk) return {};
  return CharacterCreation::FormatString(perk->GetDescription(&character) + "\n\n" + Perk::GetEffectText(*perk),
                                         CharacterCreation::kDescriptionWidth);
}

void SetShown(const platform::Ref<platform::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

PerkButton* AsPerkButton(GenericButton& button) { return dynamic_cast<PerkButton*>(&button); }
}  // namespace

// The character exists from construction on, which is why the methods below use tempChar without a
// null check.
CharacterCreation::CharacterCreation() : tempChar(std::make_shared<CharacterData>()) {}

// Sums the table entries from the first up to startLevel of them. Level 3 costs 0 + 20 + 30 = 50,
// level 5 costs 200, and level 6 repeats the last entry for 300. Zero or a negative level costs 0.
int CharacterCreation::LevelPrice(int startLevel) {
  int price = 0;
  for (int i = 0; i < startLevel; ++i) {
    price += levelUpPrice[static_cast<std::size_t>(std::min<int>(i, static_cast<int>(levelUpPrice.size()) - 1))];
  }
  return price;
}

// ---- setting up ------------------------------------------------------------------------------------------------

void CharacterCreation::Start() {
  Player* player = Player::Instance();
  if (!player) return;
  const auto playerData = Player::GetPlayerData();
  const int bestLevel = player->totalStats ? player->totalStats->maxLevel : 1;
  const int epic = playerData ? playerData->epicPoints : 0;
  // Level 2 needs both a best level of at least 2 and enough epic points. SetCharacterPrice reads
  // the level from tempChar, so it has to be copied there before the first selection below sets a
  // price.
  level = bestLevel >= 2 && epic >= kEpicForSecondLevel ? 2 : 1;
  tempChar->level = level;

  // Only clan, religion and personality get a place here. The first-perk place does not exist
  // until something extends the list, and StartGame allows for that.
  tempChar->perks.assign(3, std::string());
  tempChar->gender = playerData ? playerData->preferredGender : Gender::Male;
  if (playerData) {
    // A provisional name: selecting the first religion below replaces it with the default for that
    // religion. Every gender other than Male asks for the female name here.
    tempChar->name = playerData->GetDefaultName(Religion::Christian, tempChar->gender == Gender::Male ? Gender::Male
                                                                                                      : Gender::Female);
  }

  std::vector<std::pair<int, std::string>> clans;
  for (std::size_t i = 0; i < Perk::playerClanPerks().size(); ++i) clans.emplace_back(static_cast<int>(i), Perk::playerClanPerks()[i]);
  clanButtons = MakeStack(clanButtonPos, clans);
  // Calling the handler directly gives the preselected clan the same description, emblem, perk
  // place and price update as a tap would.
  if (!clanButtons.empty() && clanButtons.front()) SetTempClan(*clanButtons.front());

  // The religion without a perk keeps its place at the anchor empty.
  std::vector<std::pair<int, std::string>> religions;
  const auto& religionTable = Perk::religionPerks();
  for (std::size_t i = 0; i < religionTable.size(); ++i) {
    if (!religionTable[i].second.empty()) religions.emplace_back(static_cast<int>(i), religionTable[i].second);
  }
  religionButtons = MakeStack(religionButtonPos, religions);
  if (!religionButtons.empty() && religionButtons.front()) SetTempReligion(*religionButtons.front());

  std::vector<std::pair<int, std::string>> personalities;
  const auto& personalityTable = Perk::personalityPerks();
  for (std::size_t i = 0; i < personalityTable.size(); ++i) personalities.emplace_back(static_cast<int>(i), personalityTable[i].second);
  personalityButtons = MakeStack(personalityButtonPos, personalities);
  if (!personalityButtons.empty() && personalityButtons.front()) SetTempPersonality(*personalityButtons.front());

  // OnEnable ran before the stacks existed.
  if (isActiveAndEnabled()) BindStacks();
}

// Creates one button per entry, in order. An entry whose button cannot be made is left out, so a
// position in the returned stack need not match the index in places.
std::vector<platform::Ref<PerkButton>> CharacterCreation::MakeStack(
    const platform::Ref<platform::GameObject>& anchor, const std::vector<std::pair<int, std::string>>& places) {
  std::vector<platform::Ref<PerkButton>> stack;
  if (!perkButtonPrefab.valid()) {
    platform::Debug::LogError("CharacterCreation has no perk button template");
    return stack;
  }
  for (const auto& [index, perkId] : places) {
    platform::GameObject* object = perkButtonPrefab.Instantiate();
    PerkButton* button = object ? object->GetComponent<PerkButton>() : nullptr;
    if (!button) {
      // An instance without a PerkButton is of no use to the stack and would otherwise stay behind
      // in the scene.
      if (object) platform::GameObject::Destroy(*object);
      continue;
    }
    if (anchor) {
      // The index counts units downwards from the anchor: 0 sits on it, 2 sits two units below.
      // Because the index comes from the table and not from the stack, skipped entries leave gaps.
      object->transform().SetPosition(anchor->transform().position() -
                                      platform::Vector3::up() * static_cast<float>(index));
      object->transform().SetParent(&anchor->transform(), true);
    }
    // The local rotation is relative to the parent, so it is reset after parenting to line the
    // button up with its anchor.
    object->transform().localRotation = platform::Quaternion::identity();
    button->Init(perkId);
    stack.emplace_back(*button);
  }
  return stack;
}

// ---- handlers --------------------------------------------------------------------------------------------------

void CharacterCreation::OnEnable() {
  // Without a player nothing is bound, matching Start, which builds no stacks in that case. On a
  // later enable the stacks already exist and are bound here again.
  if (!Player::Instance()) return;
  BindButtons();
  BindStacks();
}

void CharacterCreation::OnDisable() {
  buttonHandlers_.Clear();
  stackHandlers_.Clear();
}

// True only when the finishing page refers to the very same button object as this board. With
// either reference missing, this board handles the start itself.
bool CharacterCreation::FinishingPageStarts() const {
  return finalizationMenu && startGameButton && finalizationMenu->startGameButton == startGameButton.get();
}

void CharacterCreation::BindButtons() {
  buttonHandlers_.Clear();
  buttonHandlers_.Add(toFirstPerkButton, [this](GenericButton& b) { InitFirstPerkMenu(b); });
  // One tap, one decision: where the finishing page owns the start button, it
  // chooses between the store and the start, reading the points once.
  if (!FinishingPageStarts()) buttonHandlers_.Add(startGameButton, [this](GenericButton& b) { StartGame(b); });
}

void CharacterCreation::BindStacks() {
  // Start and OnEnable can both bind the same stacks, so the old subscriptions go first and a tap
  // runs its handler once.
  stackHandlers_.Clear();
  // The handler is a member function pointer, so the three stacks share one wrapper that casts the
  // tapped button. A button that is not a PerkButton is ignored.
  const auto bind = [this](const std::vector<platform::Ref<PerkButton>>& stack, void (CharacterCreation::*handler)(PerkButton&)) {
    for (const auto& button : stack) {
      stackHandlers_.Add(button, [this, handler](GenericButton& b) {
        if (PerkButton* perkButton = AsPerkButton(b)) (this->*handler)(*perkButton);
      });
    }
  };
  bind(clanButtons, &CharacterCreation::SetTempClan);
  bind(religionButtons, &CharacterCreation::SetTempReligion);
  bind(personalityButtons, &CharacterCreation::SetTempPersonality);
}

void CharacterCreation::SetPlace(std::size_t place, const std::string& perkId) {
  // The list grows to reach the place and never shrinks. Writing place 3 into a list of three
  // makes it four long, and any gap is filled with empty ids.
  if (tempChar->perks.size() <= place) tempChar->perks.resize(place + 1);
  tempChar->perks[place] = perkId;
}

void CharacterCreation::ShowSelection(std::vector<platform::Ref<PerkButton>>& stack, platform::Ref<PerkButton>& selected,
                                      PerkButton& button, const platform::Ref<platform::TextMesh>& description) {
  // Clearing the whole stack first leaves exactly one button marked, even when the same button is
  // tapped twice.
  for (const auto& other : stack) {
    if (other) other->UnSelect();
  }
  selected = platform::Ref<PerkButton>(button);
  button.Select();
  // The callers store the new perk after this, so the text is built against the character as it
  // was before this choice.
  if (description) description->text = DescriptionOf(button.id, *tempChar);
}

void CharacterCreation::SetTempClan(PerkButton& button) {
  ShowSelection(clanButtons, tempClan, button, clanDesc);
  SetPlace(kClanPlace, button.id);
  if (clanRenderer) {
    std::shared_ptr<platform::Material> emblem;
    if (button.id == "elk_clan") emblem = clanMatElk;
    if (button.id == "eagle_clan") emblem = clanMatEagle;
    if (button.id == "bear_clan") emblem = clanMatBear;
    // A clan without an emblem of its own, or one whose material is missing, hides the renderer
    // and leaves the old material on it.
    clanRenderer->visible = emblem != nullptr;
    if (emblem) clanRenderer->SetSharedMaterial(emblem);
  }
  // The price is summed from the selected buttons, so this has to follow ShowSelection, which
  // updates tempClan.
  SetCharacterPrice();
}

void CharacterCreation::SetTempReligion(PerkButton& button) {
  ShowSelection(religionButtons, tempReligion, button, religionDesc);
  SetPlace(kReligionPlace, button.id);
  // Ids other than these two count as Worldly, which hides both religion objects below.
  tempChar->religion = button.id == "christian" ? Religion::Christian
                       : button.id == "pagan"   ? Religion::Pagan
                                                : Religion::Worldly;
  SetShown(religionObjChristian, tempChar->religion == Religion::Christian);
  SetShown(religionObjPagan, tempChar->religion == Religion::Pagan);
  // The default name depends on the religion, so it is fetched after the religion is set. Without
  // player data the current name stays.
  if (const auto playerData = Player::GetPlayerData()) {
    tempChar->name = playerData->GetDefaultName(tempChar->religion, tempChar->gender);
  }
  if (finalizationMenu) finalizationMenu->SetDefaultName();
  SetCharacterPrice();
}

void CharacterCreation::SetTempPersonality(PerkButton& button) {
  ShowSelection(personalityButtons, tempPersonality, button, personlityDesc);
  // A locked personality can still be selected. The lock object and text explain the lock,
  // SetCharacterPrice adds the unlock price, and StartGame lifts the lock after payment.
  SetShown(lockedPersonalityObject, button.isLocked);
  if (button.isLocked && lockedPersonalityText) {
    lockedPersonalityText->text = UnlockManager::GetPerkLockText(button.id, AccountGlory());
  }
  SetPlace(kPersonalityPlace, button.id);
  SetCharacterPrice();
}

void CharacterCreation::InitFirstPerkMenu(GenericButton& /*button*/) {
  if (!firstPerkSelectionMenu) return;
  InitPerkMenu(*firstPerkSelectionMenu);
  SetCharacterPrice();
}

void CharacterCreation::InitPerkMenu(PerkSelectionMenu& menu) {
  // The price includes the menu's selection, so it is recomputed after Init.
  menu.Init(menu.number);
  SetCharacterPrice();
}

void CharacterCreation::UpdatePerks() {
  // Sizes this board's own perks list, not tempChar->perks, to the level plus three: level 2 gives
  // five entries, and a negative level counts as 0 and gives three.
  perks.resize(static_cast<std::size_t>(std::max(level, 0)) + 3);
  SetCharacterPrice();
}

// ---- price -----------------------------------------------------------------------------------------------------

void CharacterCreation::SetCharacterPrice() {
  const int glory = AccountGlory();
  int price = 0;
  // Selections not made yet are null and add nothing. The loop runs over pointers to the
  // references, so none is copied.
  for (const auto* selected : {&tempClan, &tempReligion, &tempPersonality}) {
    if (*selected) price += EpicCostOf((*selected)->id);
  }
  // The unlock price comes on top of the perk's own cost and can depend on the account's glory.
  // Only the personality and the first perk are charged this way.
  if (tempPersonality && tempPersonality->isLocked) price += UnlockManager::GetPerkPrice(tempPersonality->id, glory);
  if (firstPerkSelectionMenu) {
    if (const PerkButton* first = firstPerkSelectionMenu->selection()) {
      price += EpicCostOf(first->id);
      if (first->isLocked) price += UnlockManager::GetPerkPrice(first->id, glory);
    }
  }
  // With perk costs of 0, 0 and 5, nothing locked and level 2, the total is 5 + 20 = 25.
  price += LevelPrice(tempChar->level);
  epicPrice = price;
}

std::string CharacterCreation::PriceText() const {
  const auto playerData = Player::GetPlayerData();
  return "Character Cost \u20ac" + std::to_string(epicPrice) + "\nCurrent \u20ac" +
         std::to_string(playerData ? playerData->epicPoints : 0);
}

void CharacterCreation::Update() {
  if (!Player::GetPlayerData()) return;
  // The text is rebuilt each frame, so a change in the player's points shows without a
  // notification. The price changes only through SetCharacterPrice.
  const std::string text = PriceText();
  for (const auto& display : priceDisplays) {
    if (display) display->text = text;
  }
}

void CharacterCreation::SetDefaultName(const std::string& newName, Gender gender) {
  tempChar->name = newName;
  if (finalizationMenu && finalizationMenu->nameMesh) finalizationMenu->nameMesh->text = newName;
  // The name is stored under the board's current religion but the gender passed in.
  // tempChar->gender is not changed here.
  if (const auto playerData = Player::GetPlayerData()) playerData->SetDefaultName(newName, tempChar->religion, gender);
}

// ---- the start -------------------------------------------------------------------------------------------------

void CharacterCreation::StartGame(GenericButton& /*button*/) { StartGame(); }

void CharacterCreation::StartGame() {
  // A tap during loading must not pay a second time.
  if (LoadingScreen::loading) return;
  // Payment comes before any change to tempChar, so a refusal leaves the board as it was and the
  // player can choose again.
  if (!Player::PayEpic(epicPrice)) return;

  // Empty places (a first-perk list never opened or offering nothing) give nothing.
  const std::vector<std::string> chosen = tempChar->perks;
  // The ids were copied out first because the loop below adds the perks afresh, and the first perk
  // is still needed for the unlock and the log.
  tempChar->perks.clear();
  // Perk equipment and account unlocks can name the same item, so each id is added to the
  // equipment only if it is not there yet.
  const auto own = [this](const std::string& itemId) {
    auto& owned = tempChar->equipment;
    if (std::find(owned.begin(), owned.end(), itemId) == owned.end()) owned.push_back(itemId);
  };
  for (const std::string& perkId : chosen) {
    if (perkId.empty()) continue;
    tempChar->AddPerk(perkId);
    if (const auto item = CharacterFactory::GetPerkEquipment(perkId)) own(*item);
  }
  for (const std::string& itemId : EquipmentPersistentData::GetUnlocks()) own(itemId);

  const bool female = tempChar->gender == Gender::Female;
  // For other genders the model stays as CharacterData set it, and the male default skin is used.
  if (female) tempChar->model = kFemaleModel;
  const std::string skin = female ? CharacterData::defaultSkinFemale : CharacterData::defaultSkinMale;
  tempChar->availableSkins = {skin};

  // The previous character has to be read before SetNewCharacter puts tempChar in its place.
  const auto dead = Player::GetCharacterData();
  if (reuseEquipment && dead) {
    for (const std::string& itemId : dead->selectedEquipment) {
      // Beards are dropped for every gender but Male, wherever the mark stands in the item id. All
      // other worn items carry over.
      if (tempChar->gender != Gender::Male && itemId.find(kBeardMark) != std::string::npos) continue;
      tempChar->selectedEquipment.push_back(itemId);
    }
    // With another gender the outfit stays unset and reads as that gender's default.
    if (dead->gender == tempChar->gender) tempChar->SetTexture(dead->Texture());
  } else {
    // Without a previous character, or with reuse turned off, the default skin is worn; it is the
    // only entry in availableSkins.
    tempChar->SetTexture(tempChar->availableSkins.back());
    tempChar->SelectBasicEquipment();
  }

  // Copied before the character is handed to Player, so the log and the trace report the chosen
  // level whatever happens to the character afterwards.
  const int startLevel = tempChar->level;
  // With only three places, 3 < 3 is false and the perk is empty, so nothing is read past the end.
  const std::string startingPerk = kFirstPerkPlace < chosen.size() ? chosen[kFirstPerkPlace] : std::string();
  const bool personalityLocked = tempPersonality && tempPersonality->isLocked;
  const PerkButton* firstPerk = firstPerkSelectionMenu ? firstPerkSelectionMenu->selection() : nullptr;
  // Read before any unlocking. The menu must show a locked selection and the list must hold a perk
  // id, since that id is the one unlocked.
  const bool firstPerkLocked = firstPerk && firstPerk->isLocked && !startingPerk.empty();

  Player::SetNewCharacter(tempChar);
  if (AdventureManager* flow = AdventureManager::Instance()) flow->Clear();
  // The unlock prices were already part of epicPrice, so the locks are lifted only after the
  // payment has gone through.
  if (personalityLocked) UnlockManager::UnlockPerk(tempPersonality->id);
  if (firstPerkLocked) UnlockManager::UnlockPerk(startingPerk);
  GenericOpponent::ClearOpponents();

  GameStats::Log("game_started", {{"clan", std::string(ToString(tempChar->clan))},
                                  {"religion", std::string(ToString(tempChar->religion))},
                                  {"personality", std::string(ToString(tempChar->personality))},
                                  {"startingperk", startingPerk},
                                  {"startinglevel", std::to_string(startLevel)}});
  // A character that cost nothing logs no spending.
  if (epicPrice > 0) GameStats::Log("use_epic", {{"amount", std::to_string(epicPrice)}, {"context", "startlevels"}});

  // The points are already paid: the new life is stored before the region
  // loads, so a stop during the load loses neither.
  AdventureManager::SaveState(PlayerData::State::Home);
  if (Player* player = Player::Instance()) player->SaveData(false);
  Player::MarkLifeInForeground();
  platform::Trace::Line("life: begin " + tempChar->name + " clan " + std::string(ToString(tempChar->clan)) +
                        " religion " + std::string(ToString(tempChar->religion)) + " level " +
                        std::to_string(startLevel) + " cost " + std::to_string(epicPrice));

  Region::LoadRegion(RegionId::Home);
}

// ---- word wrap -------------------------------------------------------------------------------------------------

std::string CharacterCreation::FormatString(std::string_view text, int maxLineLength) {
  const std::vector<std::string> words = text::Split(text, " ", true);
  std::string out;
  int lineLength = 0;
  bool first = true;
  for (const std::string& piece : words) {
    if (first) {
      // The first word stands as written and does not count towards the line.
      out += piece;
      first = false;
      continue;
    }
    const std::string word = text::Trim(piece);
    // Such a word brings its own line break, like the join between description and effect text. It
    // is appended without a width check, and counting restarts at 0 although text may follow the
    // break.
    if (word.find('\n') != std::string::npos) {
      out += " " + word;
      lineLength = 0;
      continue;
    }
    // Counts bytes, plus one for the space. At width 10, "aaa bbbb cccc dd" counts 5 after bbbb
    // and 10 after cccc, which still fits; dd would make 13 and starts a new line.
    const int count = lineLength + static_cast<int>(word.size()) + 1;
    if (count > maxLineLength) {
      out += "\n" + word;
      // The word that opens a new line is not counted either, so a line can exceed the limit by
      // about the length of its first word.
      lineLength = 0;
    } else {
      out += " " + word;
      lineLength = count;
    }
  }
  return out;
}

// ---- scene data ------------------------------------------------------------------------------------------------

void CharacterCreation::ApplyFields(const platform::SceneFields& fields) {
  const auto material = [&fields](const char* key) -> std::shared_ptr<platform::Material> {
    std::string path;
    fields.Get(key, path);
    // A path that stays empty gives a null material, and SetTempClan then hides the emblem for
    // that clan.
    return path.empty() ? nullptr : platform::Material::Load(path);
  };
  fields.Get("level", level);
  fields.GetTemplate("perkButtonPrefab", perkButtonPrefab);
  clanButtonPos = fields.ObjectRef("clanButtonPos");
  religionButtonPos = fields.ObjectRef("religionButtonPos");
  personalityButtonPos = fields.ObjectRef("personalityButtonPos");
  toFirstPerkButton = fields.ComponentRef<GenericButton>("toFirstPerkButton");
  startGameButton = fields.ComponentRef<GenericButton>("startGameButton");
  clanRenderer = fields.ComponentRef<platform::ModelRenderer>("clanRenderer");
  clanMatEagle = material("clanMatEagle");
  clanMatElk = material("clanMatElk");
  clanMatBear = material("clanMatBear");
  clanMatClanless = material("clanMatClanless");
  religionObjChristian = fields.ObjectRef("religionObjChristian");
  religionObjPagan = fields.ObjectRef("religionObjPagan");
  finalizationMenu = fields.ComponentRef<FinalizeCharacter>("finalizationMenu");
  firstPerkSelectionMenu = fields.ComponentRef<PerkSelectionMenu>("firstPerkSelectionMenu");
  lockedPersonalityObject = fields.ObjectRef("lockedPersonalityObject");
  lockedPersonalityText = fields.ComponentRef<platform::TextMesh>("lockedPersonalityText");
  clanDesc = fields.ComponentRef<platform::TextMesh>("clanDesc");
  religionDesc = fields.ComponentRef<platform::TextMesh>("religionDesc");
  personlityDesc = fields.ComponentRef<platform::TextMesh>("personlityDesc");
  // Emptied first so that applying the fields again does not list a display twice.
  priceDisplays.clear();
  for (platform::GameObject* object : fields.ObjectRefs("priceDisplays")) {
    // An object that is missing or has no TextMesh still gets an entry, a null one that Update
    // skips.
    priceDisplays.emplace_back(object ? object->GetComponent<platform::TextMesh>() : nullptr);
  }
  fields.Get("reuseEquipment", reuseEquipment);
}

}  // namespace kelvard
