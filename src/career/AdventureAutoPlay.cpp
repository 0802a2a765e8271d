#include "career/AdventureAutoPlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "career/AdventureList.h"
#include "career/AdventureManager.h"
#include "career/Funeral.h"
#include "career/GraveyardView.h"
#include "career/HealingScreen.h"
#include "career/Home.h"
#include "career/HomeGUI.h"
#include "career/HuntManager.h"
#include "career/HuntingEntryPoint.h"
#include "career/Region.h"
#include "career/RegionGUI.h"
#include "combat/Combat.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Epic.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "menus/CharacterCreation.h"
#include "menus/CharacterMainViewController.h"
#include "menus/CharacterMenu.h"
#include "menus/CharacterMenuPurchases.h"
#include "menus/CharacterPerkPanel.h"
#include "menus/EmptyEquipmentSlotPanel.h"
#include "menus/FinalizeCharacter.h"
#include "menus/MainMenu.h"
#include "menus/MoveCameraFrontButton.h"
#include "menus/PerkButton.h"
#include "menus/PerkSelectionMenu.h"
#include "menus/StartGameButton.h"
#include "online/Store.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/gui/Button.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiQuery.h"
#include "platform/gui/TextMesh.h"
#include "platform/gui/Text.h"
#include "platform/gui/UiQuery.h"
#include "platform/physics/Collider.h"
#include "presentation/CharacterMover.h"
#include "presentation/DebugStartAdventure.h"
#include "presentation/GenericButton.h"
#include "presentation/KeyboardButton.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/ScriptedInput.h"
#include "presentation/TouchToMouseEvent.h"
#include "rules/EquipmentSelection.h"

namespace kelvard {

KELVARD_COMPONENT(AdventureAutoPlay);

namespace {

using Board = AutoPlayChoices::TitleBoard;

constexpr const char* kTitleScene = "MainMenu";

// Marks of what has been decided on a board of the title in this visit.
enum Decision : int {
  kClan = 0, kReligion = 1, kPersonality = 2, kFirstPerk = 10, kGender = 20, kLevel = 21, kName = 22, kGraveyardFilter = 30
};
// One life in this many takes a name from the finishing page's "Random Name".
constexpr int kRandomNameOdds = 3;
constexpr const char* kRandomNameLabel = "Random Name";

// A caption of digits only is a fighter's level on the pre-fight screen: it opens that fighter's sheet.
bool IsLevelButton(const std::string& caption) {
  return !caption.empty() && std::all_of(caption.begin(), caption.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Buttons that change nothing of the life: the font size, the arena's help and the fighters' sheets.
bool Skipped(const std::string& caption) {
  return caption.empty() || caption == "-" || caption == "+" || caption == "Help" || IsLevelButton(caption);
}

bool IsHealing(const std::string& caption) { return caption.rfind("Heal", 0) == 0; }

bool Shows(const std::vector<std::string>& captions, const std::string& caption) {
  return std::find(captions.begin(), captions.end(), caption) != captions.end();
}

// A wounded life that can pay for the sauna goes there before its next story.
bool CanPayForHealing() {
  const auto character = Player::GetCharacterData();
  const auto player = Player::GetPlayerData();
  return character && player && character->wounds >= 1 && player->epicPoints >= Epic::GetHealingCost(*character);
}

bool Wounded() {
  const auto character = Player::GetCharacterData();
  return character && character->wounds >= 1;
}

// The captions of the fights the overlay's page offers.
std::vector<std::string> FightCaptions() {
  std::vector<std::string> fights;
  const AdventureManager* overlay = AdventureManager::Instance();
  if (!overlay || overlay->AdventureState() != AdventureManager::State::Adventure || !overlay->currentScreen) return fights;
  for (const AdventureChoice& choice : overlay->currentScreen->choices) {
    if (choice.isFight() && AdventureManager::content().RequirementsMet(choice)) fights.push_back(choice.text);
  }
  return fights;
}

bool SaunaOpen() {
  const HealingScreen* sauna = HealingScreen::Existing();
  return sauna && sauna->isActive;
}

HuntManager* OpenHunt() {
  for (HuntManager* hunt : platform::GameObject::FindObjectsOfType<HuntManager>()) {
    if (hunt->isOpen) return hunt;
  }
  return nullptr;
}

CharacterMenu* OpenSheet() {
  for (CharacterMenu* sheet : platform::GameObject::FindObjectsOfType<CharacterMenu>()) {
    if (sheet->isActiveAndEnabled()) return sheet;
  }
  return nullptr;
}

// What a 3D button shows: a perk button its label, another its first shown text.
std::string CaptionOf(platform::GameObject& object) {
  if (const auto* perk = object.GetComponent<PerkButton>()) return perk->Label();
  if (const auto* text = object.GetComponentInChildren<platform::TextMesh>()) return text->text;
  return object.name;
}

// Whether the object answers taps now.
bool TakesTaps(platform::GameObject& object) {
  if (const auto* button = object.GetComponent<GenericButton>()) return button->enabled();
  if (const auto* start = object.GetComponent<StartGameButton>()) return start->enabled();
  if (const auto* move = object.GetComponent<MoveCameraFrontButton>()) return move->enabled();
  if (const auto* key = object.GetComponent<KeyboardButton>()) return key->enabled();
  return false;
}

bool ShownObject(const platform::Ref<GenericButton>& button) {
  return button && button->gameObject().activeInHierarchy() && button->enabled();
}

// The sheet's equipment rows, as its Equipment section lists them.
constexpr Equipment::Slot kSheetSlots[] = {Equipment::Slot::WeaponHand, Equipment::Slot::ShieldHand,
                                           Equipment::Slot::Hat,        Equipment::Slot::Beard,
                                           Equipment::Slot::Chest,      Equipment::Slot::Wrist};
// Steps a visit to the sheet takes at most before it is closed again.
constexpr int kShopSteps = 40;
constexpr std::string_view kBuyForSilver = "Buy $";

int Silver() {
  const auto career = Player::GetCareerData();
  return career ? career->money : 0;
}

// The silver price a sheet button asks ("Buy $N"), or none for another button.
std::optional<int> SilverPriceOf(const std::string& caption) {
  if (!caption.starts_with(kBuyForSilver)) return std::nullopt;
  const std::string digits = caption.substr(kBuyForSilver.size());
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  return std::stoi(digits);
}

// Whether the sheet's shop would show a "Buy $" the silver covers: the same
// offer and the same button state the sheet builds its rows from.
bool SheetSellsWhatSilverCovers() {
  const auto character = Player::GetCharacterData();
  const int money = Silver();
  if (!character || money < 1) return false;
  for (const Equipment::Slot slot : kSheetSlots) {
    for (const EquipmentContainer& entry : EquipmentSelection(slot, *character).availableEquipment) {
      const auto button = CharacterMenuPurchases::GetEquipmentButton(entry);
      const auto price = SilverPriceOf(button.label);
      if (button.action == CharacterMenuPurchases::Action::Purchase && price && *price <= money) return true;
    }
  }
  return false;
}

// The sheet's buttons that take a press now.
std::vector<platform::Button*> SheetButtons(const CharacterMenu& sheet) {
  std::vector<platform::Button*> out;
  for (platform::Button* button : sheet.gameObject().GetComponentsInChildren<platform::Button>()) {
    if (button->isActiveAndEnabled() && button->IsInteractable()) out.push_back(button);
  }
  return out;
}

platform::GameObject* TravelButton(const RegionGUI& gui, RegionId region) {
  const platform::Ref<GenericButton>* button = nullptr;
  switch (region) {
    case RegionId::Home: button = &gui.homeButton; break;
    case RegionId::RuinedVillage: button = &gui.ruinedVillageButton; break;
    case RegionId::ForeignStronghold: button = &gui.foreignStronholdButton; break;
    case RegionId::Thickwood: button = &gui.thickwoodButton; break;
    default: return nullptr;
  }
  return *button ? &(*button)->gameObject() : nullptr;
}

}  // namespace

AdventureAutoPlay* AdventureAutoPlay::Install(std::optional<int> adventureId, bool autoChoose, std::optional<int> lives) {
  if (!adventureId && !autoChoose) return nullptr;
  auto& object = platform::GameObject::Create("AdventureAutoPlay");
  platform::GameObject::DontDestroyOnLoad(object);
  auto& play = object.AddComponent<AdventureAutoPlay>();
  play.adventureId = adventureId;
  play.autoChoose = autoChoose;
  play.lives = lives;
  return &play;
}

std::vector<std::string> AdventureAutoPlay::PressableCaptions() {
  std::vector<std::string> captions;
  for (const auto& command : platform::GuiContext::Current().Commands()) {
    if (command.kind != platform::GuiCommandKind::Button || !command.enabled || command.invisible) continue;
    if (!command.Visible() || Skipped(command.text)) continue;
    captions.push_back(command.text);
  }
  return captions;
}

std::vector<AdventureAutoPlay::Tappable> AdventureAutoPlay::TappablesInView() {
  std::vector<Tappable> out;
  for (platform::Collider* collider : platform::GameObject::FindObjectsOfType<platform::Collider>()) {
    if (!collider->isActiveAndEnabled()) continue;
    platform::GameObject& object = collider->gameObject();
    if (!TakesTaps(object)) continue;
    const auto point = ScriptedInput::ScreenPointOf(*collider);
    if (!point) continue;
    out.push_back(Tappable{CaptionOf(object), platform::Ref<platform::GameObject>(object), *point});
  }
  return out;
}

void AdventureAutoPlay::Tap(platform::GameObject& button) {
  button.SendMessage(TouchToMouseEvent::kMouseDown);
  button.SendMessage(TouchToMouseEvent::kMouseUpAsButton);
}

AdventureAutoPlay::ScreenMarks AdventureAutoPlay::CurrentMarks() {
  ScreenMarks marks;
  marks.loading = LoadingScreen::loading;
  if (const AdventureManager* overlay = AdventureManager::Instance();
      overlay && overlay->AdventureState() != AdventureManager::State::Closed) {
    marks.adventurePage = static_cast<int>(overlay->AdventureState());
    if (overlay->currentScreen) marks.adventureScreen = overlay->currentScreen->id;
  }
  if (const Combat* fight = Combat::Instance()) {
    marks.fight = static_cast<int>(Combat::state);
    // Two computer fighters may guard against each other for many minutes
    // without a blow; the duel is the fighters' to end, not the driver's, so
    // its own clock counts as a sign of life.
    marks.fightMinute = static_cast<int>(fight->combatTime / 60.0f);
  }
  marks.sauna = SaunaOpen();
  if (const HuntManager* hunt = OpenHunt()) marks.hunt = static_cast<int>(hunt->state);
  if (const AdventureList* list = AdventureList::Instance(); list && list->isOpen) marks.adventureList = true;
  marks.sheet = OpenSheet() != nullptr;
  if (const Funeral* funeral = platform::GameObject::FindObjectOfType<Funeral>()) {
    marks.funeralPage = static_cast<int>(funeral->menuState);
  }
  marks.paused = Game::IsPaused();
  return marks;
}

std::string AdventureAutoPlay::Describe(const std::string& scene, const ScreenMarks& marks) {
  std::string out = scene;
  if (marks.loading) out += ", loading";
  if (marks.adventurePage) {
    out += ", adventure page " + std::to_string(*marks.adventurePage);
    if (marks.adventureScreen) out += " screen " + std::to_string(*marks.adventureScreen);
  }
  if (marks.fight) out += ", fight " + std::to_string(*marks.fight) + " minute " + std::to_string(marks.fightMinute);
  if (marks.sauna) out += ", sauna";
  if (marks.hunt) out += ", hunt " + std::to_string(*marks.hunt);
  if (marks.adventureList) out += ", adventure list";
  if (marks.sheet) out += ", character sheet";
  if (marks.funeralPage) out += ", funeral page " + std::to_string(*marks.funeralPage);
  if (marks.paused) out += ", paused";
  return out;
}

std::string AdventureAutoPlay::ScreenDescription() {
  return Describe(platform::SceneManager::GetActiveScene().name, CurrentMarks());
}

bool AdventureAutoPlay::InRegionScene() const {
  const auto region = ParseRegionId(platform::SceneManager::GetActiveScene().name);
  return region && *region != RegionId::Undefined;
}

bool AdventureAutoPlay::OverlayOpen() const {
  const AdventureManager* overlay = AdventureManager::Instance();
  return overlay && (overlay->enabled() || overlay->AdventureState() != AdventureManager::State::Closed);
}

// ---- each frame ----------------------------------------------------------------------------------------------

void AdventureAutoPlay::Update() {
  if (outcome_ != Outcome::Playing) return;
  if (autoChoose && Watch()) return;
  if (walker_ && awaitingWalk_ && !walker_->isMoving && platform::GuiContext::Current().PendingPress()) return;
  awaitingWalk_ = false;
  if (walker_ && walker_->isMoving) {
    // A walk that does not arrive (the figure stuck against a wall on the way) is given up and decided on again.
    if (++walkFrames_ < kWalkFrames && !WalkStuck()) return;
    walker_->Stop();
    walker_.Reset();
  }
  walkFrames_ = 0;
  walkClosest_.reset();
  if (LoadingScreen::loading || platform::GuiContext::Current().PendingPress()) {
    framesWaited_ = 0;
    return;
  }
  if (++framesWaited_ < kFramesBetweenActions) return;
  framesWaited_ = 0;
  // A resumed adventure wins over the named one.
  if (adventureId && OverlayOpen()) adventureId.reset();
  if (adventureId && InRegionScene()) {
    const int id = *adventureId;
    adventureId.reset();
    if (!DebugStartAdventure::Start(id)) {
      platform::Debug::LogError("--adventure " + std::to_string(id) + ": no such adventure in the content");
    }
    return;
  }
  if (autoChoose) Act();
}

bool AdventureAutoPlay::Watch() {
  const std::string& scene = platform::SceneManager::GetActiveScene().name;
  const bool sceneChanged = scene != scene_;
  if (sceneChanged) {
    scene_ = scene;
    walker_.Reset();
    awaitingWalk_ = false;
    pendingRow_.reset();
    board_ = Board::Unknown;
    decided_.clear();
    shortOfPoints_ = false;
    backToCreation_ = false;
    lastView_.clear();
    if (scene == kTitleScene) {
      // Now and then the title's graveyard is looked at before the next life, once lives have ended.
      const Player* player = Player::Instance();
      const bool livesEnded = player && player->totalStats && player->totalStats->deaths > 0;
      titleGraveyardSeen_ = false;
      visitGraveyard_ = livesEnded && platform::Random::Gameplay().Range(0, 2) == 0;
    }
  }
  CountFuneral();
  // The limit is read once the run is under way, so an installer may set it after Install.
  if (!guard_) guard_.emplace(stallFrames);
  // The description is written again only when what it tells has changed.
  ScreenMarks marks = CurrentMarks();
  if (sceneChanged || !description_ || marks != marks_) {
    marks_ = marks;
    description_ = Describe(scene_, marks_);
  }
  if (guard_->Frame(platform::Trace::LineCount(), platform::Trace::LastLine(), *description_)) {
    Stall();
    return true;
  }
  return false;
}

void AdventureAutoPlay::CountFuneral() {
  Funeral* funeral = platform::GameObject::FindObjectOfType<Funeral>();
  // A funeral counts once it has taken the life's records (its Start has run).
  if (!funeral || !funeral->character || funeral_.get() == funeral) return;
  funeral_ = funeral;
  funeralGraveyardSeen_ = false;
  ++livesEnded_;
}

void AdventureAutoPlay::Stall() {
  const std::string line = "stall: scene " + ScreenDescription() + "; last trace: " + platform::Trace::LastLine();
  platform::Trace::Line(line);
  std::fprintf(stderr, "kelvard: %s\n", line.c_str());
  outcome_ = Outcome::Stalled;
  platform::Application::Quit();
}

void AdventureAutoPlay::Act() {
  if (AnswerDialog()) return;
  if (LeaveStore()) return;
  if (scene_ == kTitleScene) {
    ActOnTitle();
    return;
  }
  if (scene_ == Funeral::GetFuneralScene()) {
    ActAtFuneral();
    return;
  }
  if (CharacterMenu* sheet = OpenSheet()) {
    if (shopping_) {
      ActInSheet(*sheet);
      return;
    }
    // The sheet opened by itself on arrival: closed again with its own button.
    if (sheet->closeButton && sheet->closeButton->isActiveAndEnabled() && sheet->closeButton->IsInteractable()) {
      sheet->closeButton->Click();
    }
    return;
  }
  if (InRegionScene() && !OverlayOpen() && !SaunaOpen()) {
    ActInRegion();
    return;
  }
  // The fight plays itself (--ai-both); only its end waits for a press.
  if (Combat::Instance() && Combat::state != Gamestate::Over) return;
  if (ReadingThePage()) return;
  PressAButton();
}

bool AdventureAutoPlay::ReadingThePage() {
  const AdventureManager* overlay = AdventureManager::Instance();
  if (!overlay || overlay->AdventureState() != AdventureManager::State::Adventure) {
    pageRead_ = false;
    return false;
  }
  // A story's text fades in when its page opens: the page is read once the
  // whole text has stood on screen, as a player reads it, before a choice is pressed.
  if (overlay->mainTextTint.a < 1.0f) {
    pageRead_ = false;
    return true;
  }
  if (!pageRead_) {
    pageRead_ = true;
    return true;
  }
  return false;
}

// A modal dialog (the cloud-save prompt, a notice) holds every screen behind it. It is answered with the last
// button it shows, the one that asks nothing more of the player ("No thanks", "OK"): the sign-in form behind
// "Sign in" wants an address and a password the road does not have.
bool AdventureAutoPlay::AnswerDialog() {
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs || !dialogs->IsVisible()) return false;
  for (const auto* button : {&dialogs->tertiaryButton, &dialogs->secondaryButton, &dialogs->primaryButton}) {
    if (!*button || !(*button)->gameObject().activeInHierarchy()) continue;
    const auto* label = (*button)->gameObject().GetComponentInChildren<platform::Text>();
    if (label && platform::ui::PressButton(label->text)) return true;
  }
  // Still fading in: the next action tries again.
  return true;
}

// The road has no money to spend: a store that a page opened ("Get More €" on a perk the epic points do not
// cover) is left as a player leaves it, back to its first board and out by its exit.
bool AdventureAutoPlay::LeaveStore() {
  if (!Store::isOpen()) return false;
  const auto inView = TappablesInView();
  for (const char* caption : {"Leave the Store", "Back", "Back to the Store"}) {
    if (TapCaption(inView, caption)) return true;
  }
  // Still moving between boards: the next action looks again.
  return true;
}

// ---- the title -----------------------------------------------------------------------------------------------

bool AdventureAutoPlay::TapCaption(const std::vector<Tappable>& inView, const std::string& caption) {
  for (const Tappable& button : inView) {
    if (button.caption == caption && button.object) {
      Tap(*button.object);
      return true;
    }
  }
  return false;
}

bool AdventureAutoPlay::TapOneOf(const std::vector<platform::Ref<PerkButton>>& buttons,
                                 const std::vector<Tappable>& inView) {
  std::vector<platform::GameObject*> offered;
  std::vector<std::string> ids;
  for (const auto& button : buttons) {
    if (!button || button->isLocked) continue;
    // A life short of epic points looks only at what costs nothing (no price on the button).
    if (shortOfPoints_ && button->Label().find("\u20ac") != std::string::npos) continue;
    platform::GameObject* object = &button->gameObject();
    const bool shown = std::any_of(inView.begin(), inView.end(), [object](const Tappable& t) { return t.object.get() == object; });
    if (!shown) continue;
    offered.push_back(object);
    ids.push_back(button->id);
  }
  if (offered.empty()) return false;
  Tap(*offered[static_cast<std::size_t>(AutoPlayChoices::PickPerk(ids, platform::Random::Gameplay()))]);
  return true;
}

bool AdventureAutoPlay::TapGraveyardFilter(const std::vector<Tappable>& inView) {
  const GraveyardView* graveyard = platform::GameObject::FindObjectOfType<GraveyardView>();
  if (!graveyard) return false;
  std::vector<platform::GameObject*> filters;
  for (const auto* button : {&graveyard->allButton, &graveyard->elkButton, &graveyard->eagleButton,
                             &graveyard->bearButton, &graveyard->clanlessButton}) {
    if (!*button) continue;
    platform::GameObject* object = &(*button)->gameObject();
    if (std::any_of(inView.begin(), inView.end(), [object](const Tappable& t) { return t.object.get() == object; })) {
      filters.push_back(object);
    }
  }
  if (filters.empty()) return false;
  Tap(*filters[static_cast<std::size_t>(platform::Random::Gameplay().Range(0, static_cast<int>(filters.size())))]);
  return true;
}

void AdventureAutoPlay::ActOnTitle() {
  const auto inView = TappablesInView();
  // The camera flies between the boards: a board is played once it stands still.
  std::vector<std::pair<std::string, platform::Vector2>> view;
  for (const Tappable& t : inView) view.emplace_back(t.caption, t.point);
  const bool still = view == lastView_;
  lastView_ = std::move(view);
  if (!still) return;
  std::vector<std::string> captions;
  for (const Tappable& t : inView) captions.push_back(t.caption);
  const Board board = AutoPlayChoices::BoardOf(captions);
  if (board != board_) {
    board_ = board;
    decided_.clear();
  }
  switch (board) {
    case Board::Creation:
      ActOnCreationBoard(inView);
      return;
    case Board::FirstPerk:
      ActOnFirstPerkBoard(inView);
      return;
    case Board::Finish:
      ActOnFinishingPage(inView);
      return;
    case Board::Graveyard:
      titleGraveyardSeen_ = true;
      // One of the clan filters first, then back to the play board.
      if (!decided_.contains(kGraveyardFilter)) {
        decided_.insert(kGraveyardFilter);
        if (TapGraveyardFilter(inView)) return;
      }
      break;
    default:
      break;
  }
  const bool graveyard = visitGraveyard_ && !titleGraveyardSeen_;
  if (const auto caption = AutoPlayChoices::TitleRoadCaption(board, captions, MainMenu::HasLivingCharacter(), graveyard)) {
    TapCaption(inView, *caption);
  }
}

void AdventureAutoPlay::ActOnCreationBoard(const std::vector<Tappable>& inView) {
  // The account's first lives open on the creation board: the graveyard is on the play board behind it.
  if (visitGraveyard_ && !titleGraveyardSeen_ && TapCaption(inView, "Back")) return;
  backToCreation_ = false;
  if (CharacterCreation* creation = platform::GameObject::FindObjectOfType<CharacterCreation>()) {
    const std::pair<Decision, const std::vector<platform::Ref<PerkButton>>*> stacks[] = {
        {kClan, &creation->clanButtons}, {kReligion, &creation->religionButtons}, {kPersonality, &creation->personalityButtons}};
    for (const auto& [decision, stack] : stacks) {
      if (decided_.contains(decision)) continue;
      decided_.insert(decision);
      if (TapOneOf(*stack, inView)) return;
    }
  }
  TapCaption(inView, "Choose Perk");
}

void AdventureAutoPlay::ActOnFirstPerkBoard(const std::vector<Tappable>& inView) {
  if (backToCreation_ && TapCaption(inView, "Back")) return;
  if (!decided_.contains(kFirstPerk)) {
    decided_.insert(kFirstPerk);
    for (PerkSelectionMenu* menu : platform::GameObject::FindObjectsOfType<PerkSelectionMenu>()) {
      if (TapOneOf(menu->perkButtons, inView)) return;
    }
  }
  TapCaption(inView, "Next");
}

void AdventureAutoPlay::ActOnFinishingPage(const std::vector<Tappable>& inView) {
  std::vector<std::string> captions;
  for (const Tappable& t : inView) captions.push_back(t.caption);
  if (!decided_.contains(kName) && Shows(captions, kRandomNameLabel)) {
    decided_.insert(kName);
    if (platform::Random::Gameplay().Range(0, kRandomNameOdds) == 0 && TapCaption(inView, kRandomNameLabel)) return;
  }
  if (Shows(captions, FinalizeCharacter::kStoreLabel) && !Shows(captions, "-")) {
    // The epic points do not cover the perks chosen even at the first level: back to the creation board, to
    // choose again among what costs nothing.
    shortOfPoints_ = true;
    backToCreation_ = true;
    TapCaption(inView, "Back");
    return;
  }
  AutoPlayChoices::FinishingPage page;
  page.startShown = Shows(captions, FinalizeCharacter::kStartLabel);
  page.storeShown = Shows(captions, FinalizeCharacter::kStoreLabel);
  page.plusShown = Shows(captions, "+");
  page.minusShown = Shows(captions, "-");
  page.genderDecided = decided_.contains(kGender);
  page.levelDecided = decided_.contains(kLevel);
  using Step = AutoPlayChoices::FinishingStep;
  switch (AutoPlayChoices::NextFinishingStep(page, platform::Random::Gameplay())) {
    case Step::Gender: {
      decided_.insert(kGender);
      const FinalizeCharacter* finish = platform::GameObject::FindObjectOfType<FinalizeCharacter>();
      if (finish && finish->genderButton) {
        const platform::GameObject* object = &finish->genderButton->gameObject();
        for (const Tappable& t : inView) {
          if (t.object.get() == object) Tap(*t.object);
        }
      }
      return;
    }
    case Step::Plus:
      decided_.insert(kLevel);
      TapCaption(inView, "+");
      return;
    case Step::Minus:
      decided_.insert(kLevel);
      TapCaption(inView, "-");
      return;
    case Step::Start:
      TapCaption(inView, FinalizeCharacter::kStartLabel);
      return;
    case Step::DecideOnly:
      for (const Decision d : {kGender, kLevel}) {
        if (decided_.insert(d).second) break;
      }
      return;
    case Step::None:
      return;
  }
}

// ---- the funeral ---------------------------------------------------------------------------------------------

void AdventureAutoPlay::ActAtFuneral() {
  const Funeral* funeral = funeral_.get();
  if (!funeral) return;
  using Page = AutoPlayChoices::FuneralPage;
  // The obituary beside the figure is the funeral's first page.
  const Page page = funeral->menuState == Funeral::MenuState::Character   ? Page::Main
                    : funeral->menuState == Funeral::MenuState::Graveyard ? Page::Graveyard
                                                                          : Page::Other;
  if (page == Page::Graveyard) funeralGraveyardSeen_ = true;
  const bool lastLife = lives && livesEnded_ >= *lives;
  const auto captions = AutoPlayChoices::FuneralCaptions(page, funeralGraveyardSeen_, lastLife);
  if (captions.empty()) {
    // The last life's funeral has been shown: the run ends as a player would end it.
    outcome_ = Outcome::LivesDone;
    platform::Application::Quit();
    return;
  }
  for (const auto& caption : captions) {
    if (!platform::ui::PressButton(caption)) continue;
    // The buttons fade in before they take taps: a second tap meanwhile would start the fade again.
    if (caption == AutoPlayChoices::kShowButtons) framesWaited_ = -kFadeFrames;
    return;
  }
}

// ---- the region ----------------------------------------------------------------------------------------------

bool AdventureAutoPlay::WalkTo(platform::GameObject& place) {
  PlayerController* controller = PlayerController::Instance();
  CharacterMover* mover = controller ? controller->character.get() : nullptr;
  auto* collider = place.GetComponentInChildren<platform::Collider>();
  if (!mover || !collider || !mover->isActiveAndEnabled()) return false;
  walker_ = mover;
  mover->targetCollider = collider;
  mover->MoveTo(collider->bounds().center, false);
  return true;
}

bool AdventureAutoPlay::WalkStuck() {
  const float left = std::sqrt(CharacterMover::GetPlanarDistanceSqr(walker_->transform().position(), walker_->target));
  if (!walkClosest_ || left < *walkClosest_ - kWalkProgress) {
    walkClosest_ = left;
    framesWithoutProgress_ = 0;
    return false;
  }
  return ++framesWithoutProgress_ >= kStuckFrames;
}

void AdventureAutoPlay::PressRow(const std::string& row) {
  platform::GuiQuery::Press(row);
  // A story's row sends the avatar to the story's place: the walk is followed
  // to its end, as a player watches the figure go, before anything else is tapped.
  if (row == AdventureList::kSaunaLabel) return;
  if (PlayerController* controller = PlayerController::Instance(); controller && controller->character) {
    walker_ = controller->character.get();
    awaitingWalk_ = true;
  }
}

bool AdventureAutoPlay::ActInHunt() {
  HuntManager* hunt = OpenHunt();
  if (!hunt) return false;
  switch (hunt->state) {
    case HuntManager::HuntState::Main:
      if (ShownObject(hunt->huntButton)) {
        Tap(hunt->huntButton->gameObject());
      } else if (ShownObject(hunt->cancelButton)) {
        Tap(hunt->cancelButton->gameObject());
      }
      break;
    case HuntManager::HuntState::ShowRewards:
      if (ShownObject(hunt->okButton)) Tap(hunt->okButton->gameObject());
      break;
    default:
      break;
  }
  return true;
}

bool AdventureAutoPlay::OpenSheetToShop() {
  const HomeGUI* display = platform::GameObject::FindObjectOfType<HomeGUI>();
  if (!display || !display->IsShown() || !ShownObject(display->customizeButton)) return false;
  shopping_ = true;
  shopSteps_ = 0;
  bought_ = false;
  openedCards_.clear();
  followedLeads_.clear();
  Tap(display->customizeButton->gameObject());
  return true;
}

void AdventureAutoPlay::ActInSheet(CharacterMenu& sheet) {
  const auto close = [this, &sheet] {
    shopping_ = false;
    if (sheet.closeButton && sheet.closeButton->isActiveAndEnabled() && sheet.closeButton->IsInteractable()) {
      sheet.closeButton->Click();
    }
  };
  if (bought_ || ++shopSteps_ > kShopSteps || !sheet.mainViewController) {
    close();
    return;
  }
  CharacterMainViewController& view = *sheet.mainViewController;
  const auto buttons = SheetButtons(sheet);
  const auto inShownSection = [&view](const platform::Button* button) {
    const platform::RectTransform* panel = view.currentContentPanel.get();
    return panel && button->transform().IsChildOf(panel->transform());
  };
  // A price the silver covers, on a card folded open: bought.
  for (platform::Button* button : buttons) {
    const auto price = SilverPriceOf(button->Caption());
    if (price && *price <= Silver() && inShownSection(button)) {
      bought_ = true;
      button->Click();
      return;
    }
  }
  using Section = CharacterMainViewController::Section;
  const auto equipmentTab = [&view, &close] {
    if (view.equipmentTab && view.equipmentTab->isActiveAndEnabled() && view.equipmentTab->IsInteractable()) {
      view.equipmentTab->Click();
    } else {
      close();
    }
  };
  switch (view.CurrentSection) {
    case Section::Equipment:
    case Section::ChangeEquipment: {
      // Folded cards are opened one by one (an open card shows its button);
      // on the equipment rows a shown "Change" or an empty slot leads to the shop.
      std::vector<platform::Button*> leads;
      std::vector<std::pair<platform::Button*, std::string>> folded;
      const std::string place = std::to_string(static_cast<int>(view.CurrentSection)) + "/" +
                                std::to_string(static_cast<int>(view.CurrentSectionParams.value_or(Equipment::Slot::Undefined))) + "/";
      for (platform::Button* button : buttons) {
        if (!inShownSection(button)) continue;
        platform::GameObject& object = button->gameObject();
        // A card's header is the button its card lies on or under; the card's own row button lies inside the card.
        if (const auto* card = object.GetComponentInChildren<CharacterPerkPanel>()) {
          const std::string key = place + button->Caption();
          if (!card->ShowFullInfo && !openedCards_.contains(key)) folded.emplace_back(button, key);
          continue;
        }
        if (view.CurrentSection == Section::Equipment &&
            (button->Caption() == "Change" || object.GetComponentInParent<EmptyEquipmentSlotPanel>())) {
          leads.push_back(button);
        }
      }
      // A row already followed in this visit showed nothing the silver covers: its twin
      // captions ("Choose" on each empty slot) are told apart by their order on the page.
      std::map<std::string, int> twins;
      std::vector<std::pair<platform::Button*, std::string>> newLeads;
      for (platform::Button* lead : leads) {
        std::string key = place + lead->Caption() + "#" + std::to_string(twins[lead->Caption()]++);
        if (!followedLeads_.contains(key)) newLeads.emplace_back(lead, std::move(key));
      }
      if (!newLeads.empty()) {
        const auto& [lead, key] =
            newLeads[static_cast<std::size_t>(platform::Random::Gameplay().Range(0, static_cast<int>(newLeads.size())))];
        followedLeads_.insert(key);
        lead->Click();
        return;
      }
      if (!folded.empty()) {
        const auto& [card, key] =
            folded[static_cast<std::size_t>(platform::Random::Gameplay().Range(0, static_cast<int>(folded.size())))];
        openedCards_.insert(key);
        card->Click();
        return;
      }
      // Every card here has been looked at: back to the rows, or out.
      if (view.CurrentSection == Section::ChangeEquipment) {
        equipmentTab();
      } else {
        close();
      }
      return;
    }
    case Section::ChangeSkin:
    case Section::Unknown:
    case Section::Overview:
    case Section::Perks:
    case Section::Home:
    case Section::NewBuilding:
    case Section::UpgradeBuilding:
      equipmentTab();
      return;
  }
}

void AdventureAutoPlay::ActInRegion() {
  const Home* home = Home::Instance();
  if (!home || !home->hasGameStarted()) return;
  // A visit to the sheet that never opened it is over.
  shopping_ = false;
  if (ActInHunt()) return;
  AdventureList* list = AdventureList::Instance();
  if (pendingRow_) {
    const std::string row = *pendingRow_;
    pendingRow_.reset();
    // The row is pressed once the list shows it; a list that closed by itself is decided on again.
    if (list && list->isOpen) {
      PressRow(row);
      return;
    }
  }
  visited_.insert(Region::current);
  const auto captions = PressableCaptions();
  const bool listShown = list && Shows(captions, AdventureList::kHeaderLabel);

  AutoPlayChoices::RegionView view;
  std::vector<std::string> stories;
  if (listShown) {
    for (const auto& entry : list->entries) {
      if (!entry.sauna && entry.name != AdventureList::kCustomizeLabel) stories.push_back(entry.name);
    }
  }
  view.adventures = static_cast<int>(stories.size());
  const RegionGUI* roads = platform::GameObject::FindObjectOfType<RegionGUI>();
  const HomeGUI* display = platform::GameObject::FindObjectOfType<HomeGUI>();
  // The sauna is on offer through the display's heal button or the list's
  // sauna row, which the list holds while it is folded too.
  GenericButton* healButton = display && display->IsShown() && ShownObject(display->healButton) ? display->healButton.get() : nullptr;
  view.saunaOffered = healButton || (list && list->hasSaunaEntry());
  if (roads && display && display->IsShown()) view.roads = roads->ShownDestinations();
  for (RegionId region : view.roads) {
    if (!visited_.contains(region)) {
      view.newRegion = region;
      break;
    }
  }
  view.wounded = Wounded();
  view.canPayForHealing = CanPayForHealing();
  std::vector<HuntingEntryPoint*> hunts;
  const auto career = Player::GetCareerData();
  for (HuntingEntryPoint* spot : platform::GameObject::FindObjectsOfType<HuntingEntryPoint>()) {
    if (spot->isActiveAndEnabled() && spot->isActive && career && spot->costMoney <= career->money) hunts.push_back(spot);
  }
  view.huntsOffered = static_cast<int>(hunts.size());
  view.purchaseAffordable = display && display->IsShown() && ShownObject(display->customizeButton) &&
                            SheetSellsWhatSilverCovers();

  using Kind = AutoPlayChoices::RegionActionKind;
  const auto action = AutoPlayChoices::ChooseInRegion(view, platform::Random::Gameplay());
  switch (action.kind) {
    case Kind::Sauna:
      if (healButton && platform::Random::Gameplay().Range(0, 2) == 0) {
        Tap(healButton->gameObject());
        return;
      }
      [[fallthrough]];
    case Kind::Adventure:
      if (!list) return;
      pendingRow_ = action.kind == Kind::Sauna ? std::string(AdventureList::kSaunaLabel)
                                               : stories[static_cast<std::size_t>(action.index)];
      if (list->isOpen) {
        PressRow(*pendingRow_);
        pendingRow_.reset();
      } else {
        platform::GuiQuery::Press(AdventureList::kHeaderLabel);
      }
      return;
    case Kind::Travel:
      if (platform::GameObject* button = TravelButton(*roads, view.roads[static_cast<std::size_t>(action.index)])) {
        Tap(*button);
      }
      return;
    case Kind::Hunt:
      WalkTo(hunts[static_cast<std::size_t>(action.index)]->gameObject());
      return;
    case Kind::Purchase:
      OpenSheetToShop();
      return;
    case Kind::Wait:
      return;
  }
}

// ---- pages of immediate buttons ------------------------------------------------------------------------------

void AdventureAutoPlay::PressAButton() {
  auto captions = PressableCaptions();
  const auto fights = FightCaptions();
  const auto isFight = [&fights](const std::string& c) { return std::find(fights.begin(), fights.end(), c) != fights.end(); };
  const bool wayAround = !std::all_of(captions.begin(), captions.end(), isFight);
  if (Wounded() && wayAround) {
    // A wounded life picks no fight while the page offers a way around it.
    std::erase_if(captions, isFight);
  }
  captions = PreferredCaptions(std::move(captions));
  if (wayAround) {
    // A life is staked on every fight: a peaceful answer is drawn three times as often.
    const auto answers = captions;
    for (int copy = 0; copy < 2; ++copy) {
      for (const auto& c : answers) {
        if (!isFight(c)) captions.push_back(c);
      }
    }
  }
  if (SaunaOpen()) {
    // In the sauna: heal while the epic points last (a heal that cannot be paid
    // only opens the store), then leave.
    const bool heal = CanPayForHealing();
    std::erase_if(captions, [heal](const std::string& c) { return IsHealing(c) != heal; });
  }
  if (captions.empty()) return;
  const int pick = platform::Random::Gameplay().Range(0, static_cast<int>(captions.size()));
  platform::GuiQuery::Press(captions[static_cast<std::size_t>(pick)]);
}

}  // namespace kelvard
