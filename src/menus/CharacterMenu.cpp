/*
 * Runs the full-screen character sheet from opening to closing. Open builds the layout and calls
 * Init, which stores the records, hides the world and calls Refresh; Refresh then fills the
 * header, the sections, the health line and the posed figure. A visit to the store hides the sheet
 * and ends in another Refresh, so everything reached from there has to work repeatedly. Close
 * undoes the hiding, destroys the sheet, runs the callback and saves. The records are borrowed
 * through plain pointers, and layout parts are tested before use because a layout may lack them.
 */
#include "menus/CharacterMenu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "combat/Shield.h"
#include "combat/Warrior.h"
#include "combat/Weapon.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "menus/CharacterMainViewController.h"
#include "menus/CharacterMenuHealthPanel.h"
#include "menus/CharacterRotator.h"
#include "online/Store.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/RendererBounds.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "presentation/SceneObjectTools.h"
#include "presentation/ScreenManager.h"
#include "rules/Aging.h"
#include "rules/CharacterFactory.h"
#include "rules/CharacterSkinManager.h"
#include "rules/EquipmentContainer.h"
#include "rules/Experience.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterMenu);

namespace {

constexpr platform::Color kDarkBackground{0, 0, 0, 1};
constexpr platform::Color kLightBackground{1, 1, 1, 1};

// Gives an empty string both when the character has no perk at that place and when the perk's id
// is not known, so callers can join the result without a check.
std::string PerkName(const CharacterData& shown, std::size_t place) {
  if (shown.perks.size() <= place) return {};
  const auto perk = Perk::Get(shown.perks[place]);
  return perk ? perk->name : std::string{};
}

// A perk list with fewer than two entries and a second entry with an empty id count as the same
// thing.
bool SecondPerkEmpty(const CharacterData& shown) { return shown.perks.size() < 2 || shown.perks[1].empty(); }

// A layer set on the root does not reach its children, so the whole tree is walked; otherwise
// parts of a model could stay on a layer the sheet's camera does not draw.
void SetLayerInTree(platform::GameObject& root, int layer) {
  root.layer = layer;
  for (const platform::Transform* child : root.transform().children()) SetLayerInTree(child->gameObject(), layer);
}

void DestroyChildren(platform::GameObject* anchor) {
  if (!anchor) return;
  // This is a copy of the list on purpose: SetParent(nullptr) takes the child out of the live
  // list, which must not change while it is being walked. Detaching first also empties the anchor
  // at once, whenever the object itself is torn down.
  const auto children = anchor->transform().children();
  for (platform::Transform* child : children) {
    child->SetParent(nullptr, false);
    platform::GameObject::Destroy(child->gameObject());
  }
}

// A record the sheet does not own, shared for as long as the figure lives:
// the player's live record when it is that one, else a handle that never deletes.
std::shared_ptr<CharacterData> Shared(CharacterData* record) {
  // Returning the live handle shares its ownership, so the figure keeps the player's record alive
  // even if Player lets go of it.
  if (const auto live = Player::GetCharacterData(); live && live.get() == record) return live;
  // The aliasing constructor with an empty owner yields a pointer without a reference count.
  // Dropping the last copy deletes nothing, so here the record's owner must keep it alive longer
  // than the figure.
  return std::shared_ptr<CharacterData>(std::shared_ptr<CharacterData>{}, record);
}

// Moves an item's object under an anchor; its local placement is kept, now
// relative to the anchor.
void MoveUnder(platform::GameObject& item, platform::GameObject* anchor) {
  if (!anchor) return;
  item.transform().SetParent(&anchor->transform(), false);
}

platform::Renderer* FirstRenderer(platform::GameObject& model) {
  return SceneObjectTools::FindComponentInTree<platform::Renderer>(model);
}

}  // namespace

// On failure the result is false and onClose is never run, so the caller must carry on by itself.
// A layout without a CharacterMenu on its root is destroyed again rather than left on screen.
bool CharacterMenu::Open(CareerData* career, CharacterData* character, std::function<void()> onClose, bool forOpponent,
                         CharacterData* opponent, const std::optional<std::vector<Adventure::Tag>>& tags) {
  if (!platform::Resources::Exists(kTemplate)) {
    platform::Debug::LogWarning("The character sheet has no layout \"CharacterView\"; it stays closed.");
    return false;
  }
  platform::GameObject* sheetObject = platform::GameObject::Instantiate(kTemplate);
  if (!sheetObject) return false;
  CharacterMenu* sheet = sheetObject->GetComponent<CharacterMenu>();
  if (!sheet) {
    platform::Debug::LogWarning("The layout \"CharacterView\" has no character sheet on its root.");
    platform::GameObject::Destroy(*sheetObject);
    return false;
  }
  sheet->closeCallBack = std::move(onClose);
  sheet->Init(career, character, forOpponent, opponent, tags);
  return true;
}

void CharacterMenu::Init(CareerData* careerRecord, CharacterData* shown, bool forOpponent, CharacterData* otherFighter,
                         std::optional<std::vector<Adventure::Tag>> adventureTags) {
  // Set before the check for a missing character, so that Start does not load the saved player
  // into a sheet that was already initialized.
  initialized_ = true;
  career = careerRecord;
  character = shown;
  isOpponent = forOpponent;
  opponent = otherFighter;
  tags = std::move(adventureTags);
  if (!character) {
    if (GameVersion::ShouldDebug()) platform::Debug::Log("Null character!");
    return;
  }
  if (characterCamera) {
    characterCamera->backgroundColor = character->clan == Clan::Evil ? kDarkBackground : kLightBackground;
  }
  // Remembers whether this sheet was the one to hide the world. A sheet opened while the world is
  // already hidden leaves the flag false, and its Close then leaves the world hidden for whoever
  // hid it.
  if (!ScreenManager::IsWorldHidden()) {
    ScreenManager::HideWorld();
    handleWorldHiding = true;
  } else {
    handleWorldHiding = false;
  }
  if (Game* game = Game::Instance()) game->SetState(Gamestate::Uninteractive);
  if (isOpponent) {
    for (const auto& object : hideInOpponentView) {
      if (object) object->SetActive(false);
    }
  }
  Refresh();
}

// Every part brings its own leading space. With a first perk named "Wolf" and no second perk the
// line is " Wolf member"; with a second perk "Monk" and a religion other than Worldly it is " Wolf
// Monk". A clanless character skips the first perk and gets " warrior" or " Monk".
std::string CharacterMenu::FactionLine(const CharacterData& shown) {
  const bool clanless = shown.clan == Clan::Clanless;
  std::string line = clanless ? std::string{} : " " + PerkName(shown, 0);
  if (shown.religion == Religion::Worldly || SecondPerkEmpty(shown)) {
    line += clanless ? " warrior" : " member";
  } else {
    line += " " + PerkName(shown, 1);
  }
  return line;
}

// The order of the tests matters: "ghost" anywhere in the name, in either case, wins over the
// clan, so a ghost of clan Evil reads "Dead" and not "Ancient". The aging value is used only when
// no special case applies.
std::string CharacterMenu::AgeLine(const CharacterData& shown) {
  std::string lower = shown.name;
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which bytes of accented letters can have where char is signed.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("ghost") != std::string::npos) return "Dead";
  if (shown.clan == Clan::Evil || shown.clan == Clan::Darkness) return "Ancient";
  if (shown.clan == Clan::Brightness) return "Newborn";
  return Aging::GetAgeTitle(shown.aging);
}

// The result stays within 0 and 1: 30 of 120 gives 0.25, 150 of 120 gives 1, and a negative amount
// gives 0. The negated comparison also sends a whole that is not a number to the empty bar.
float CharacterMenu::Fill(float amount, float whole) {
  // Nothing to divide by (no experience needed at level 0, an age span of
  // no points): the bar shows empty rather than a division's garbage.
  if (!(whole > 0.0f)) return 0.0f;
  return std::clamp(amount / whole, 0.0f, 1.0f);
}

void CharacterMenu::Refresh() {
  if (!character) return;
  if (nameText) nameText->text = character->name;
  if (levelText) levelText->text = "Level " + std::to_string(character->level);
  if (factionText) factionText->text = FactionLine(*character);
  if (ageText) ageText->text = AgeLine(*character);
  if (isOpponent) {
    // An opponent's bar is emptied and the career is not read, since the career record describes
    // the player's progress.
    if (experienceFill) experienceFill->SetFillAmount(0.0f);
  } else {
    if (career) {
      const int version = career->version;
      const float need = static_cast<float>(Experience::GetExpForNextLevel(character->level, version));
      if (experienceFill) experienceFill->SetFillAmount(Fill(static_cast<float>(career->experience), need));
      // The age bar shows progress within the current age, not the total. If this age begins at
      // 100 points and the next at 180, then 120 points fill (120 - 100) / (180 - 100) = 0.25.
      const int points = Aging::GetAgingPoints(*career, *character);
      const int p0 = Aging::GetAgingPointsToAgeAmount(character->aging, version);
      const int p1 = Aging::GetAgingPointsToAgeAmount(character->aging + 1, version);
      if (ageFill) ageFill->SetFillAmount(Fill(static_cast<float>(points - p0), static_cast<float>(p1 - p0)));
    }
    RefreshEpic();
    RefreshMoney();
  }
  if (mainViewController) mainViewController->Initialize(character, career, this, !isOpponent, opponent, tags);
  if (healthDisplay) healthDisplay->SetCharacter(character);
  MakeCharacter();
}

// Epic points come from the player's account and silver from the career, so each counter can be
// redrawn alone after a purchase. A missing record shows as 0.
void CharacterMenu::RefreshEpic() {
  const auto account = Player::GetPlayerData();
  if (epicPointsText) epicPointsText->text = "€ " + std::to_string(account ? account->epicPoints : 0);
}

void CharacterMenu::RefreshMoney() {
  if (silverText) silverText->text = "$ " + std::to_string(career ? career->money : 0);
}

// Rebuilds the figure from nothing. The anchors are cleared separately because
// MountEquipmentOnAnchors moved the weapon and shield out of the figure's tree, so destroying the
// figure does not remove them; without this, old weapons would pile up with each refresh.
void CharacterMenu::MakeCharacter() {
  if (characterObject) platform::GameObject::Destroy(*characterObject);
  characterObject = nullptr;
  DestroyChildren(weaponPos.get());
  DestroyChildren(weaponPosInvertedPos.get());
  DestroyChildren(shieldPos.get());
  CharacterFactory* factory = CharacterFactory::Instance();
  if (!character || !factory || !warriorPos) return;
  platform::GameObject* figure = factory->GetPoseCharacter(Shared(character));
  if (!figure) return;
  characterObject = figure;
  figure->transform().SetParent(&warriorPos->transform(), false);
  // SetParent with false keeps the figure's local placement, which would act as an offset from the
  // anchor, so the world position and rotation are then set to the anchor's own.
  figure->transform().SetPosition(warriorPos->transform().position());
  figure->transform().SetRotation(warriorPos->transform().rotation());
  if (Warrior* warrior = figure->GetComponent<Warrior>()) {
    warrior->Init(nullptr);
    warrior->InitEquipment(false);
    // A figure lacking either piece makes the character choose equipment, and the second
    // InitEquipment puts the choice on the figure. The choice is made on the shown record itself,
    // not on a copy for display.
    if (!warrior->weapon || !warrior->shield) {
      character->AutoSelectEquipment();
      warrior->InitEquipment(false);
    }
  }
  // Done before the equipment is moved to its anchors, because the walk covers only what still
  // hangs below the figure.
  SetLayerInTree(*figure, warriorPos->layer);
  MountEquipmentOnAnchors();
}

// Spears go to the inverted anchor and all other weapon classes to the normal one. If an anchor is
// missing from the layout, the item stays where the figure holds it.
void CharacterMenu::MountEquipmentOnAnchors() {
  Warrior* warrior = characterObject ? characterObject->GetComponent<Warrior>() : nullptr;
  if (!warrior) return;
  if (Weapon* weapon = warrior->weapon.get()) {
    MoveUnder(weapon->gameObject(),
              weapon->weaponClass == WeaponClass::Spear ? weaponPosInvertedPos.get() : weaponPos.get());
  }
  if (Shield* shield = warrior->shield.get()) MoveUnder(shield->gameObject(), shieldPos.get());
}

// The old preview goes first, so at most one item is shown and a null item simply clears the
// place. The last step runs in either case and dresses the figure in the outfit of its record
// again, replacing one that was only being tried on.
void CharacterMenu::PreviewEquipment(const EquipmentContainer* item) {
  if (previewedEquipment) platform::GameObject::Destroy(*previewedEquipment);
  previewedEquipment = nullptr;
  if (item && previewTransform && character) {
    platform::GameObject* model = CharacterFactory::GetEquipment(item->id, character->gender == Gender::Female);
    if (model) {
      // Item templates carry no drawing of their own (the figure draws what it wears):
      // the preview draws the item's model by its id.
      if (!FirstRenderer(*model)) model->AddComponent<platform::ModelRenderer>().model = item->id;
      previewedEquipment = model;
      model->transform().SetParent(&previewTransform->transform(), false);
      model->transform().localPosition = {};
      const bool chest = item->itemModel && item->itemModel->slot == Equipment::Slot::Chest;
      if (chest) {
        // Multiplying on the right turns the chest piece half a turn about its own x axis. This
        // must come before ScalePreview, which measures the model in world space as it is then
        // turned.
        model->transform().localRotation =
            model->transform().localRotation * platform::Quaternion::AngleAxis(180.0f, platform::Vector3::right());
      }
      ScalePreview(*model);
      if (warriorPos) SetLayerInTree(*model, warriorPos->layer);
    }
  }
  if (character) SetCharacterSkin(character->Texture());
}

// Brings models of different sizes to a common one by making the diagonal of their bounds one unit
// long. Extents are half sizes: extents of (1.5, 2, 0) mean a size of (3, 4, 0), a diagonal of 5
// and a scale of 0.2. Only the first renderer found is measured.
void CharacterMenu::ScalePreview(platform::GameObject& model) {
  platform::Renderer* renderer = FirstRenderer(model);
  if (!renderer) return;
  const platform::Bounds before = platform::WorldBounds(*renderer);
  const float diagonal = (before.extents * 2.0f).magnitude();
  // A model without size cannot be brought to one unit: it keeps its scale.
  if (!(diagonal > 1e-6f) || !std::isfinite(diagonal)) return;
  model.transform().localScale = platform::Vector3::one() * (1.0f / diagonal);
  // Measured again because scaling about the pivot also moves the centre of the bounds. The next
  // step shifts the model so that its centre lands where the pivot was: with the pivot at 2 and
  // the centre at 2.5, the pivot moves to 1.5 and the centre to 2.
  const platform::Bounds after = platform::WorldBounds(*renderer);
  model.transform().SetPosition(model.transform().position() + (model.transform().position() - after.center));
}

// Changes only the figure's look, not the record. An unknown outfit, or one whose colours cannot
// be applied, ends the method before the material is replaced, so the figure keeps the material it
// had.
void CharacterMenu::SetCharacterSkin(const std::string& skinId) {
  Warrior* warrior = characterObject ? characterObject->GetComponent<Warrior>() : nullptr;
  if (!warrior) return;
  platform::FigureRenderer* renderer =
      warrior->mainRenderer ? warrior->mainRenderer.get() : characterObject->GetComponent<platform::FigureRenderer>();
  if (!renderer) return;
  const auto path = CharacterSkinManager::GetMaterial(skinId);
  if (!path) return;
  if (!CharacterFactory::ApplyOutfitColours(*renderer, *path)) return;
  renderer->SetSharedMaterial(platform::Material::Load(*path));
}

void CharacterMenu::OpenEpicStore() { OpenStore(static_cast<int>(StoreInstanceManager::Page::EpicPoints)); }

void CharacterMenu::OpenSilverStore() {
  OpenStore(static_cast<int>(StoreInstanceManager::Page::EpicPointsToSilverCoins));
}

void CharacterMenu::OpenStore(int page) {
  // The subscription lives with the sheet: a sheet destroyed meanwhile is never called back.
  storeExit_ = platform::EventSubscription<>(Store::OnExitStore, [this] { OnReturnFromStore(); });
  Store::Open(static_cast<StoreInstanceManager::Page>(page), kStoreContext);
  // The sheet is switched off, not destroyed, so its state and the subscription last through the
  // visit and OnReturnFromStore can switch it on again.
  gameObject().SetActive(false);
}

void CharacterMenu::OnReturnFromStore() {
  // Ends the subscription after one use, so that a store opened from somewhere else does not bring
  // this sheet back when it closes.
  storeExit_.Reset();
  if (closed_) return;
  gameObject().SetActive(true);
  Refresh();
}

void CharacterMenu::Close() {
  if (closed_) return;
  closed_ = true;
  // The world is shown before the callback runs. If the callback opens another sheet, that sheet
  // then finds the world visible, hides it and takes on the duty of showing it again.
  if (handleWorldHiding) ScreenManager::ShowWorld();
  handleWorldHiding = false;
  storeExit_.Reset();
  // The lines below still read members of this object, so they rely on Destroy not freeing it at
  // once.
  platform::GameObject::Destroy(gameObject());
  platform::Trace::Line("character: closed");
  if (closeCallBack) {
    // Run once: the callback may open another sheet.
    auto callback = std::move(closeCallBack);
    closeCallBack = nullptr;
    callback();
  }
  platform::Resources::UnloadUnusedAssets();
  // Saving comes last, so changes made by the callback are written as well.
  SaveManager::Save(false);
}

void CharacterMenu::Awake() {
  if (closeButton) closeButton->onClick.Add([this] { Close(); });
  if (epicPointsButton) epicPointsButton->onClick.Add([this] { OpenEpicStore(); });
  if (silverButton) silverButton->onClick.Add([this] { OpenSilverStore(); });
}

// Works only in the builder scene and only if Init has not run, so a sheet made by Open keeps the
// character it was given.
void CharacterMenu::Start() {
  // The development scene shows the saved player's character by itself.
  if (initialized_ || !playerLoaded || platform::SceneManager::GetActiveScene().name != kBuilderScene) return;
  playerLoaded = false;
  Game::SetIsPaused(false);
  Player::Load();
  const auto careerRecord = Player::GetCareerData();
  const auto characterRecord = Player::GetCharacterData();
  // The sheet stores bare pointers while both shared handles end with this method, so Player has
  // to go on holding the records.
  Init(careerRecord.get(), characterRecord.get(), false, nullptr, std::nullopt);
}

// Escape is first offered to the sections, which may step back to an earlier view; the sheet
// closes only when they have nothing to go back to. Nothing happens while ScreenManager has the
// interface switched off.
void CharacterMenu::Update() {
  if (closed_) return;
  if (!platform::Input::GetKeyUp(platform::KeyCode::Escape) || !ScreenManager::RenderOnGUI) return;
  // Answered here: the same release must not also reach the pause menu once the sheet is gone.
  platform::InputState& input = platform::Input::state();
  input.keysUp.erase(platform::KeyCode::Escape);
  input.keysDown.erase(platform::KeyCode::Escape);
  if (!mainViewController || !mainViewController->Back()) Close();
}

void CharacterMenu::OnDestroy() { storeExit_.Reset(); }

void CharacterMenu::ApplyFields(const platform::SceneFields& fields) {
  nameText = fields.ComponentRef<platform::Text>("nameText");
  levelText = fields.ComponentRef<platform::Text>("levelText");
  factionText = fields.ComponentRef<platform::Text>("factionText");
  ageText = fields.ComponentRef<platform::Text>("ageText");
  epicPointsText = fields.ComponentRef<platform::Text>("epicPointsText");
  silverText = fields.ComponentRef<platform::Text>("silverText");
  experienceFill = fields.ComponentRef<platform::Image>("experienceFill");
  ageFill = fields.ComponentRef<platform::Image>("ageFill");
  mainViewController = fields.ComponentRef<CharacterMainViewController>("mainViewController");
  previewTransform = fields.ObjectRef("previewTransform");
  healthDisplay = fields.ComponentRef<CharacterMenuHealthPanel>("healthDisplay");
  warriorPos = fields.ObjectRef("warriorPos");
  weaponPos = fields.ObjectRef("weaponPos");
  weaponPosInvertedPos = fields.ObjectRef("weaponPosInvertedPos");
  shieldPos = fields.ObjectRef("shieldPos");
  // Cleared first because the loop below appends: applying the fields twice would otherwise list
  // each object twice.
  hideInOpponentView.clear();
  for (platform::GameObject* object : fields.ObjectRefs("hideInOpponentView")) hideInOpponentView.emplace_back(object);
  characterCamera = fields.ComponentRef<platform::Camera>("characterCamera");
  closeButton = fields.ComponentRef<platform::Button>("closeButton");
  epicPointsButton = fields.ComponentRef<platform::Button>("epicPointsButton");
  silverButton = fields.ComponentRef<platform::Button>("silverButton");
  fields.Get("playerLoaded", playerLoaded);
}

}  // namespace kelvard
