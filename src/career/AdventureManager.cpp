#include "career/AdventureManager.h"

#include <algorithm>
#include <cctype>

#include "career/AdventureFactory.h"
#include "career/ArenaSceneChooser.h"
#include "career/Funeral.h"
#include "career/GenericOpponent.h"
#include "career/HealingScreen.h"
#include "career/Home.h"
#include "career/Region.h"
#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameSaveState.h"
#include "core/GameStats.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/SaveManager.h"
#include "core/TotalStats.h"
#include "menus/CharacterMenu.h"
#include "online/SocialManager.h"
#include "online/Store.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"
#include "rules/Aging.h"
#include "rules/Experience.h"

namespace kelvard {

KELVARD_COMPONENT(AdventureManager);

platform::Event<AdventureManager::State> AdventureManager::StateChanged;

namespace {

constexpr const char* kSaunaMemory = "SAUNA";
constexpr int kNoChoice = -10;

float W() { return static_cast<float>(platform::Screen::width); }
float H() { return static_cast<float>(platform::Screen::height); }

void Log(const std::string& text) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(text);
}

// A traced text stays on one line.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

void Trace(const std::string& line) {
  if (platform::Trace::Enabled()) platform::Trace::Line(OneLine(line));
}

platform::Color Tinted(platform::Color color) {
  const ScreenManager* screens = ScreenManager::Instance();
  return screens ? screens->GuiColor(color) : color;
}

std::string TotalGlory() {
  const Player* player = Player::Instance();
  return std::to_string(player && player->totalStats ? player->totalStats->totalGlory : 0);
}

std::string CharacterLevel() {
  const auto character = Player::GetCharacterData();
  return std::to_string(character ? character->level : 0);
}

GameStats::Parameters GloryParameters() { return {{"totalglory", TotalGlory()}, {"characterlevel", CharacterLevel()}}; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string RegionScene() { return std::string(ToString(Region::current)); }

}  // namespace

// ---- content -------------------------------------------------------------------------------------------------

std::shared_ptr<AdventureScreen> AdventureManager::Content::GetScreen(int screenId, int entryPointId) {
  return AdventureFactory::GetScreen(screenId, entryPointId);
}
std::shared_ptr<AdventureChoice> AdventureManager::Content::GetChoice(int adventureId, int screenId, int choiceId) {
  return AdventureFactory::GetChoice(adventureId, screenId, choiceId);
}
std::shared_ptr<CharacterData> AdventureManager::Content::GetCharacter(int characterId) {
  return AdventureFactory::GetCharacter(characterId);
}
std::optional<AdventureEntryPoint> AdventureManager::Content::GetEntrypoint(int entryPointId) {
  return AdventureFactory::GetEntrypoint(entryPointId);
}
bool AdventureManager::Content::RequirementsMet(const AdventureChoice& choice) { return choice.RequirementsMet(); }
bool AdventureManager::Content::CanAfford(const AdventureChoice& choice) { return choice.CanAfford(); }
void AdventureManager::Content::ApplyPartOne(const AdventureChoice& choice) { choice.ApplyPartOne(); }
void AdventureManager::Content::ApplyPartTwo(const AdventureChoice& choice) { choice.ApplyPartTwo(); }

void AdventureManager::SetContent(std::unique_ptr<Content> content) { content_ = std::move(content); }

AdventureManager::Content& AdventureManager::content() {
  if (!content_) content_ = std::make_unique<Content>();
  return *content_;
}

// ---- the instance --------------------------------------------------------------------------------------------

AdventureManager& AdventureManager::EnsureInstance() {
  if (AdventureManager* existing = Instance()) return *existing;
  platform::Debug::LogWarning("No AdventureManager was made at start-up; making one");
  auto& object = platform::GameObject::Create("AdventureManager");
  platform::GameObject::DontDestroyOnLoad(object);
  return object.AddComponent<AdventureManager>();
}

void AdventureManager::Awake() {
  if (instance_ && instance_.get() != this) {
    platform::Debug::LogWarning("A second AdventureManager removes itself");
    platform::GameObject::Destroy(*this);
    return;
  }
  instance_ = this;
  if (!gameObject().transform().parent()) platform::GameObject::DontDestroyOnLoad(gameObject());
  Init();
  // The overlay opens only when the flow opens it.
  SetEnabled(false);
}

void AdventureManager::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
  UnsubscribePlayerKilled();
}

void AdventureManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("background", background);
  fields.Get("previewImage", previewImage);
  fields.Get("topOrnament", topOrnament);
  fields.Get("fightSymbol", fightSymbol);
  fields.Get("whiteImage", whiteImage);
  fields.Get("agingScreenImage", agingScreenImage);
  fields.Get("characterButtonStyle", characterButtonStyle);
}

void AdventureManager::Init() {
  Log("AdventureManager initializing");
  const float w = W();
  const float h = H();
  titleRect = {0, 16, 0.65f * w, 0.1f * h};
  textBounds = {0, 0.11f * h, 0.62f * w, 0.24f * h};
  textRect = {0.02f * w + 96, 0.11f * h + 32, 0.62f * w - 96, 0.24f * h - 32};
  choicesRect = {0.02f * w + 96, 0.55f * h + 32, 0.64f * w - 64, 0.45f * h - 32};
  defaultReturnHomeChoice = std::make_shared<AdventureChoice>();
  defaultReturnHomeChoice->id = kReturnHomeChoiceId;
  defaultCancelChoice = std::make_shared<AdventureChoice>();
  defaultCancelChoice->id = kCancelChoiceId;
  combatPreview = CombatPreview{};
  levelUpScreen = LevelupScreen{};
  initialised_ = true;
}

void AdventureManager::OnEnable() {
  Log("AdventureManager enabled");
  saunaOpen_ = platform::EventSubscription<bool>(HealingScreen::OnSaunaOpen, [this](bool open) { OnSaunaOpen(open); });
  if (adventureState_ == State::Adventure) StartScreenStat();
  if (const platform::Camera* camera = platform::Camera::main()) campos = camera->transform().position();
  Game::Instance()->SetState(Gamestate::Uninteractive);
  // Pictures of the region and the last page go before the overlay's own are loaded.
  platform::Resources::UnloadUnusedAssets();
  ScreenManager::HideWorld();
}

void AdventureManager::OnDisable() {
  EndScreenStat();
  Log("AdventureManager disabled");
  saunaOpen_.Reset();
  platform::Resources::UnloadUnusedAssets();
  // A deactivated object's delayed routines stop with it; nothing is pending any more.
  if (!gameObject().activeInHierarchy()) {
    isLoadWithDelayRunning = false;
    isExit2WithDelayRunning = false;
  }
}

// ---- state ---------------------------------------------------------------------------------------------------

void AdventureManager::SetAdventureState(State state) {
  if (state == adventureState_) return;
  adventureState_ = state;
  Trace("overlay: " + std::string(ToString(state)));
  StateChanged.Raise(state);
}

void AdventureManager::LastChoice(std::shared_ptr<AdventureChoice> choice) {
  lastChoice_ = std::move(choice);
  if (const auto playerData = Player::GetPlayerData()) {
    playerData->lastChoice = lastChoice_ ? lastChoice_->id : kNoChoice;
  }
}

// ---- frame ---------------------------------------------------------------------------------------------------

void AdventureManager::Update() {
  wasOpenForStatPurposes = isOpenForStatPurposes;
  isOpenForStatPurposes = adventureState_ == State::Adventure;
  if (isOpenForStatPurposes && !wasOpenForStatPurposes) StartScreenStat();
  if (!isOpenForStatPurposes && wasOpenForStatPurposes) EndScreenStat();

  if (adventureState_ == State::Adventure && pathCount == 0 && platform::Input::GetKeyUp(platform::KeyCode::Escape) &&
      ScreenManager::RenderOnGUI) {
    ChooseCancel();
  }
  mainTextTint.a = std::min(1.0f, mainTextTint.a + 6.0f * platform::Time::deltaTime);
  imageTint.a = std::min(1.0f, imageTint.a + 4.0f * platform::Time::deltaTime);
}

void AdventureManager::StartScreenStat() {
  if (screenStatRunning_) return;
  GameStats::Log("adventurescreen", GloryParameters(), true);
  screenStatRunning_ = true;
}

void AdventureManager::EndScreenStat() {
  if (!screenStatRunning_) return;
  GameStats::EndTimedEvent("adventurescreen", GloryParameters());
  screenStatRunning_ = false;
}

void AdventureManager::LogStat(const std::string& event, bool withChoice, const AdventureChoice* choice) const {
  GameStats::Parameters parameters;
  parameters["adventureId"] = std::to_string(currentEntryPointId);
  const auto entry = content().GetEntrypoint(currentEntryPointId);
  parameters["adventureName"] = entry ? entry->adventureName : std::string();
  parameters["screen"] = currentScreen ? currentScreen->title : std::string();
  parameters["level_player"] = CharacterLevel();
  if (withChoice && choice) {
    parameters["choiceId"] = std::to_string(choice->id);
    parameters["choiceName"] = choice->text;
    parameters["price"] = std::to_string(choice->costMoney);
  }
  GameStats::Log(event, parameters);
}

// ---- opening and showing -------------------------------------------------------------------------------------

void AdventureManager::StartAdventure(int entryPointId, std::shared_ptr<AdventureScreen> screen) {
  // The avatar comes back where it stood when the adventure sends it home.
  if (const auto career = Player::GetCareerData()) Region::RememberAvatarOffset(*career);
  pathCount = 0;
  currentEntryPointId = entryPointId;
  SetEnabled(true);
  const auto entry = content().GetEntrypoint(entryPointId);
  const std::string name = entry ? entry->adventureName : std::string();
  Trace("adventure: " + std::to_string(entryPointId) + " " + name);
  GameStats::Log("start_adventure", {{"adventureId", std::to_string(entryPointId)},
                                     {"adventureName", name},
                                     {"firstscreen", screen ? screen->title : std::string()},
                                     {"level_player", CharacterLevel()}});
  LoadScreen(std::move(screen));
}

void AdventureManager::LoadScreen(std::shared_ptr<AdventureScreen> screen) {
  mainTextTint.a = 0.0f;
  const std::string newImage = screen ? screen->imageId : std::string();
  if (!hasShownScreen_ || !currentScreen || newImage != shownImageId_) imageTint.a = 0.0f;
  currentScreen = std::move(screen);
  hasShownScreen_ = currentScreen != nullptr;
  shownImageId_ = newImage;
  SetAdventureState(State::Adventure);
  SaveState(PlayerData::State::Adventure);
  if (!currentScreen) return;
  Trace("screen: " + std::to_string(currentScreen->id) + " " + currentScreen->title);
  if (!currentScreen->imageId.empty()) currentScreen->LoadImage();
  if (currentScreen->image) ComputeImageRect();
}

void AdventureManager::ComputeImageRect() {
  const float w = W();
  const float h = H();
  // A clamped picture is a tall one.
  const bool tall = currentScreen && currentScreen->image &&
                    currentScreen->image->wrapMode() == platform::TextureWrapMode::Clamp;
  const float height = tall ? 0.7f * w : 0.35f * w;
  imageRect = {0.65f * w, 0.5f * h - height / 2.0f, 0.35f * w, height};
}

// ---- choices -------------------------------------------------------------------------------------------------

void AdventureManager::TakeChoice(const AdventureChoice& taken) {
  auto choice = std::make_shared<AdventureChoice>(taken);
  if (!content().CanAfford(*choice)) {
    LogStat("choose_cantaford", true, choice.get());
    SoundManager::PlaySound(SoundManager::SoundEffect::Break);
    message_ = "Not enough $";
    Trace("choice: " + std::to_string(choice->id) + " not affordable");
    return;
  }
  std::shared_ptr<CharacterData> opponent;
  if (choice->isFight()) {
    opponent = content().GetCharacter(choice->characterId);
    if (!opponent) {
      // The player stays on the screen; the content names someone who is not there.
      platform::Debug::LogError("No valid opponent to fight with! Character " + std::to_string(choice->characterId) +
                                " of choice " + std::to_string(choice->id) + " is missing");
      return;
    }
  }
  Trace("choice: " + std::to_string(choice->id) + " " + choice->text);
  LogStat("choose_choice", true, choice.get());
  message_.clear();
  SoundManager::PlaySound(SoundManager::SoundEffect::Click);
  LastChoice(choice);
  if (currentScreen) currentScreen->ReleaseImage();

  if (choice->isFight()) {
    Combat::opponent = opponent;
    StartCombatPreview();
    return;
  }
  PlayerController* controller = PlayerController::Instance();
  if (choice->nextScreenId >= 1) {
    if (controller) controller->AddAdventure(currentEntryPointId);
    content().ApplyPartOne(*choice);
    content().ApplyPartTwo(*choice);
    if (!PlayerIsAlive()) {
      GoToFuneral("Player is not alive after choices, show funeral.");
      return;
    }
    NextScreen(content().GetScreen(choice->nextScreenId, currentEntryPointId));
    return;
  }
  message_.clear();
  content().ApplyPartOne(*choice);
  content().ApplyPartTwo(*choice);
  if (controller) controller->AddAdventure(currentEntryPointId);
  if (PlayerIsAlive()) {
    ChooseReturnHome();
  } else {
    GoToFuneral("Player is not alive after choices, show funeral.");
  }
}

bool AdventureManager::PlayerIsAlive() const {
  const auto character = Player::GetCharacterData();
  return character && character->isAlive;
}

void AdventureManager::GoToFuneral(const char* why) {
  currentScreen.reset();
  ExitImmediate();
  platform::Debug::Log(why);
  // The funeral is where a restart goes from now on.
  SaveState(PlayerData::State::Funeral);
  SaveManager::Save(false);
  LoadLevel(Funeral::GetFuneralScene());
}

// ---- going on ------------------------------------------------------------------------------------------------

void AdventureManager::NextScreen() {
  std::shared_ptr<AdventureScreen> next;
  if (lastChoice_ && lastChoice_->nextScreenId > 0) {
    next = content().GetScreen(lastChoice_->nextScreenId, currentEntryPointId);
  }
  NextScreen(std::move(next));
}

void AdventureManager::NextScreen(std::shared_ptr<AdventureScreen> screen) {
  ++pathCount;
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  const bool canLevelUp = career && character && Experience::CanLevelUp(*career, *character);
  Log("Next screen " + (screen ? screen->title : std::string()) + ", canlevelup: " + (canLevelUp ? "True" : "False"));
  if (canLevelUp) {
    SetEnabled(true);
    levelUpScreen.Init();
    SetAdventureState(State::Levelup);
    SaveState(PlayerData::State::Levelup);
  } else if (!visitedSauna && lastChoice_ && lastChoice_->memory == kSaunaMemory) {
    OpenHealing();
  } else {
    visitedSauna = false;
    if (screen) {
      SetEnabled(true);
      LoadScreen(std::move(screen));
    } else {
      GoToRegion();
    }
  }
  scrollPosAdventure = {0, 0};
  SaveManager::Save(false);
}

void AdventureManager::GoToRegion() {
  // Whatever was granted on the way is done: a restart starts in the region.
  SaveState(PlayerData::State::Home);
  Exit();
  LoadLevel(RegionScene());
}

void AdventureManager::OpenHealing() {
  SetAdventureState(State::Healing);
  visitedSauna = true;
  SaveSaunaResume();
  // Enabled, so the overlay hears the sauna close.
  SetEnabled(true);
  HealingScreen::Instance()->Open();
}

void AdventureManager::SaveSaunaResume() {
  const auto playerData = Player::GetPlayerData();
  if (!playerData) return;
  // A restart inside the sauna goes on where the sauna leads, never back through the choice.
  if (lastChoice_ && lastChoice_->nextScreenId > 0) {
    playerData->playerState = PlayerData::State::Adventure;
    playerData->lastAdventureId = currentEntryPointId;
    playerData->lastScreen = lastChoice_->nextScreenId;
  } else {
    playerData->playerState = PlayerData::State::Home;
  }
}

void AdventureManager::OnSaunaOpen(bool isOpen) {
  if (!isOpen && adventureState_ == State::Healing) NextScreen();
}

// ---- the fight -----------------------------------------------------------------------------------------------

void AdventureManager::StartCombatPreview() {
  if (Combat::opponent && !Combat::opponent->name.empty() && Combat::opponent->name.front() == '_') {
    Combat::opponent = GenericOpponent::GetOpponent(currentEntryPointId, *Combat::opponent);
  }
  GameStats::Log("combatpreview", GloryParameters(), true);
  SetAdventureState(State::CombatPreview);
  combatPreview.Init(Player::GetCharacterData(), Combat::opponent, GetCurrentTags());
}

void AdventureManager::CancelCombatPreview() {
  SetAdventureState(State::Adventure);
  GameStats::EndTimedEvent("combatpreview", GloryParameters());
}

void AdventureManager::StartCombat(bool apply) {
  GameStats::EndTimedEvent("combatpreview", GloryParameters());
  AdventureFactory::ClearMemory();
  // Silver spent since the choice was pressed (the shop behind the sheet) is tested again.
  if (apply && lastChoice_ && !content().CanAfford(*lastChoice_)) {
    SoundManager::PlaySound(SoundManager::SoundEffect::Break);
    message_ = "Not enough $";
    Trace("choice: " + std::to_string(lastChoice_->id) + " not affordable");
    SetAdventureState(State::Adventure);
    return;
  }
  UnsubscribePlayerKilled();
  if (PlayerController* controller = PlayerController::Instance()) {
    if (Warrior* fighter = controller->combatController.get()) {
      followedFighter_ = fighter;
      followedDeathToken_ = fighter->OnWarriorDeath.Add([this](Warrior& dead) { OnPlayerKilled(dead); });
    }
  }
  SetAdventureState(State::Closed);
  if (PlayerController* controller = PlayerController::Instance()) controller->AddAdventure(currentEntryPointId);
  if (apply && lastChoice_) content().ApplyPartOne(*lastChoice_);
  SaveState(PlayerData::State::CombatIntro);
  SaveManager::Save(false);
  const auto save = SaveManager::LocalSave();
  const int victories = save && save->totalStats ? save->totalStats->victories : 0;
  const int choiceId = lastChoice_ ? lastChoice_->id : 0;
  LoadLevel(GetCombatScene(lastChoice_ ? lastChoice_->tags : std::vector<Adventure::Tag>{}, choiceId ^ victories));
  Exit();
}

void AdventureManager::UnsubscribePlayerKilled() {
  if (followedFighter_ && followedDeathToken_) followedFighter_->OnWarriorDeath.Remove(followedDeathToken_);
  followedFighter_ = nullptr;
  followedDeathToken_ = 0;
}

void AdventureManager::ContinueAfterCombat() {
  UnsubscribePlayerKilled();
  const std::string scene = platform::SceneManager::GetActiveScene().name;
  if (scene == Combat::kTestArenaScene) {
    platform::SceneManager::LoadScene(scene);
    return;
  }
  Game::Instance()->SetState(Gamestate::Uninteractive);
  if (!PlayerIsAlive()) {
    Log("The player is dead, loading funeral scene.");
    LoadLevel(Funeral::GetFuneralScene());
    return;
  }
  if (lastChoice_) content().ApplyPartTwo(*lastChoice_);
  if (!PlayerIsAlive()) {
    Log("The player is dead after applying choices, loading funeral scene.");
    SaveState(PlayerData::State::Funeral);
    SaveManager::Save(false);
    LoadLevel(Funeral::GetFuneralScene());
    return;
  }
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  if (career && character && Aging::IsAging(*career, *character)) {
    Log("Player won, aging");
    SetEnabled(true);
    SetAdventureState(State::Aging);
    if (character->aging >= 2) SocialManager::ReportAchievement(SocialManager::Achievement::Survivor, 100.0);
    SaveState(PlayerData::State::Aging);
    SaveManager::Save(false);
    return;
  }
  if (!lastChoice_ || lastChoice_->nextScreenId <= 0) {
    Log("Player won, returning home.");
    NextScreen(nullptr);
    return;
  }
  Log("Player won, loading next screen.");
  NextScreen(content().GetScreen(lastChoice_->nextScreenId, currentEntryPointId));
}

void AdventureManager::ContinueAfterAging() {
  SetAdventureState(State::Adventure);
  if (lastChoice_ && lastChoice_->nextScreenId > 0) {
    SetEnabled(true);
    NextScreen(content().GetScreen(lastChoice_->nextScreenId, currentEntryPointId));
    return;
  }
  GoToRegion();
}

void AdventureManager::ContinueAfterLevelUp() {
  SetAdventureState(State::Adventure);
  if (lastChoice_ && lastChoice_->nextScreenId > 0) {
    SetEnabled(true);
    Log("CONTINUING game after levelup with screenid " + std::to_string(lastChoice_->nextScreenId));
    NextScreen(content().GetScreen(lastChoice_->nextScreenId, currentEntryPointId));
    return;
  }
  GoToRegion();
}

void AdventureManager::StartLevelUp() {
  if (!initialised_) Init();
  SetEnabled(true);
  levelUpScreen.Init();
  SetAdventureState(State::Levelup);
}

// ---- leaving -------------------------------------------------------------------------------------------------

void AdventureManager::ChooseReturnHome() {
  Log("AdventureManager.ChooseReturnHome()");
  LastChoice(defaultReturnHomeChoice);
  if (const auto playerData = Player::GetPlayerData()) playerData->playerState = PlayerData::State::Home;
  currentScreen.reset();
  pathCount = 0;
  Player::Save();
  Region::LoadRegion(Region::current);
  ExitImmediate();
}

void AdventureManager::ChooseCancel() {
  if (currentScreen) {
    LogStat("choose_cancel", false, nullptr);
    currentScreen->ReleaseImage();
  }
  message_.clear();
  pathCount = 0;
  LastChoice(defaultCancelChoice);
  content().ApplyPartOne(*defaultCancelChoice);
  content().ApplyPartTwo(*defaultCancelChoice);
  if (const auto playerData = Player::GetPlayerData()) playerData->playerState = PlayerData::State::Home;
  Player::Save();
  if (!Home::Instance()) {
    Region::LoadRegion(Region::current);
    ExitImmediate();
  } else {
    Exit();
  }
}

void AdventureManager::Exit() {
  Log("AdventureManager.Exit");
  SetAdventureState(State::Closed);
  if (isExit2WithDelayRunning) return;
  exitRoutine_ = StartRoutine(Exit2WithDelay(kExitDelaySeconds));
}

void AdventureManager::ExitImmediate() {
  Log("AdventureManager.ExitImmediate");
  SetAdventureState(State::Closed);
  Exit2();
}

void AdventureManager::Exit2() {
  Log("AdventureManager.Exit2");
  if (platform::Camera* camera = platform::Camera::main()) camera->transform().SetPosition(campos);
  SetEnabled(false);
  Game::Instance()->SetState(Gamestate::Play);
  if (const auto playerData = Player::GetPlayerData()) SaveState(playerData->playerState);
  Player::Save();
  ScreenManager::ShowWorld();
  isExit2WithDelayRunning = false;
}

// The flow's delays count real time: a paused game (time scale 0) never strands a load.
platform::Routine AdventureManager::Exit2WithDelay(float seconds) {
  isExit2WithDelayRunning = true;
  co_await platform::RealSeconds(seconds);
  Exit2();
}

void AdventureManager::LoadLevel(const std::string& sceneName) {
  LoadingScreen::SetLoading(true, std::nullopt);
  nextLevel = sceneName;
  if (isLoadWithDelayRunning) return;
  loadRoutine_ = StartRoutine(LoadWithDelay(kLoadDelaySeconds));
}

platform::Routine AdventureManager::LoadWithDelay(float seconds) {
  isLoadWithDelayRunning = true;
  co_await platform::RealSeconds(seconds);
  Load();
}

void AdventureManager::Load() {
  isLoadWithDelayRunning = false;
  if (nextLevel.empty() || SameIgnoringCase(nextLevel, "undefined")) nextLevel = "Home";
  Log("AdventureManger.Load(), nextLevel=" + nextLevel);
  platform::SceneManager::LoadScene(nextLevel);
}

// ---- small operations ----------------------------------------------------------------------------------------

void AdventureManager::SetMessage(const std::string& text) { message_ = message_.empty() ? text : message_ + "\n" + text; }

void AdventureManager::Clear() {
  LastChoice(nullptr);
  message_.clear();
  currentScreen.reset();
  currentEntryPointId = -1;
}

void AdventureManager::OnPlayerKilled(Warrior&) { Clear(); }

std::optional<std::vector<Adventure::Tag>> AdventureManager::GetCurrentTags() {
  const AdventureManager* overlay = Instance();
  if (!overlay || !overlay->lastChoice_) return std::nullopt;
  return overlay->lastChoice_->tags;
}

std::string AdventureManager::GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey) {
  return ArenaSceneChooser::GetCombatScene(tags, randomKey);
}

void AdventureManager::DrawBackground() const {
  platform::GUI::DrawTexture(platform::Rect{0, 0, W(), H()}, background);
}

// ---- saved state and resume ----------------------------------------------------------------------------------

void AdventureManager::SaveState(PlayerData::State state) {
  const auto playerData = Player::GetPlayerData();
  if (!playerData) return;
  playerData->playerState = state;
  if (state == PlayerData::State::Funeral) return;
  playerData->lastAdventureId = currentEntryPointId;
  const AdventureManager* overlay = Instance();
  playerData->lastScreen =
      overlay && overlay->currentScreen ? overlay->currentScreen->id : PlayerData::kNoScreen;
}

void AdventureManager::SetLastChoice(int choiceId) {
  if (choiceId <= 0) return;
  const auto playerData = Player::GetPlayerData();
  if (!playerData) return;
  EnsureInstance().LastChoice(content().GetChoice(playerData->lastAdventureId, playerData->lastScreen, choiceId));
}

std::optional<std::string> AdventureManager::LoadFromSave(int adventureId, int screenId, int choiceId) {
  Log("Loading AdventureManager from save with " + std::to_string(adventureId) + "-" + std::to_string(screenId) + "-" +
      std::to_string(choiceId));
  AdventureManager& overlay = EnsureInstance();
  const auto playerData = Player::GetPlayerData();
  if (adventureId > 0) currentEntryPointId = adventureId;
  if (screenId > 0) overlay.currentScreen = content().GetScreen(screenId, currentEntryPointId);
  if (choiceId > 0 && playerData) {
    overlay.LastChoice(content().GetChoice(playerData->lastAdventureId, playerData->lastScreen, choiceId));
  }
  overlay.Init();
  overlay.LoadLevel(kEmptyScene);

  const auto& last = overlay.lastChoice_;
  const auto& screen = overlay.currentScreen;
  const bool pastFirstScreen =
      last && last->nextScreenId >= 1 &&
      (!screen || std::none_of(screen->choices.begin(), screen->choices.end(),
                               [&](const AdventureChoice& c) { return c.id == last->id; }));
  overlay.pathCount = pastFirstScreen ? 1 : 0;
  if (const auto career = Player::GetCareerData()) Region::current = Region::Known(career->lastRegion);

  using S = PlayerData::State;
  const S state = playerData ? playerData->playerState : S::GameOver;
  std::optional<std::string> code;
  if (state == S::Adventure && screen) {
    overlay.SetAdventureState(State::Adventure);
    overlay.LoadScreen(screen);
    overlay.SetEnabled(true);
  } else if (state == S::CombatIntro || state == S::Combat) {
    overlay.pathCount = 1;
    if (!last) {
      Log("lastChoice is NULL");
      platform::Debug::LogError("No last choice defined for combat!");
      code = "103";
    } else if (auto opponent = content().GetCharacter(last->characterId); !opponent) {
      platform::Debug::LogError("No valid opponent to fight with!");
      code = "102-" + std::to_string(last->characterId);
    } else {
      Combat::opponent = std::move(opponent);
      overlay.StartCombat(false);
    }
  } else if (state == S::CombatOutro) {
    overlay.pathCount = 1;
    if (!last) {
      platform::Debug::LogError("No last choice for past combat!");
      code = "105";
    } else if (auto opponent = content().GetCharacter(last->characterId); !opponent) {
      platform::Debug::LogError("No valid opponent was fought with!");
      code = "104-" + std::to_string(last->characterId);
    } else {
      Combat::opponent = std::move(opponent);
      overlay.ContinueAfterCombat();
      // Only while the flow is still open: a funeral or the region has nothing to overlay.
      if (overlay.adventureState_ != State::Closed) overlay.SetEnabled(true);
    }
  } else if (state == S::Levelup) {
    overlay.StartLevelUp();
  } else if (state == S::Aging) {
    overlay.SetEnabled(true);
    overlay.SetAdventureState(State::Aging);
  } else {
    platform::Debug::LogError("Unknown player state " + std::string(ToString(state)));
    code = "101-" + std::to_string(static_cast<int>(state));
  }
  if (code) {
    // The resume falls back to the region scene; the empty scene must not replace it.
    overlay.CancelPendingLoad();
  }
  Trace("resume: " + (code ? *code : std::string("ok")));
  platform::PlayerSettings::SetInt("ExitGracefully", 0);
  return code;
}

void AdventureManager::CancelPendingLoad() {
  if (isLoadWithDelayRunning && loadRoutine_) StopRoutine(loadRoutine_);
  loadRoutine_ = 0;
  isLoadWithDelayRunning = false;
}

// ---- the overlay ---------------------------------------------------------------------------------------------

void AdventureManager::OnGUI() {
  if (!ScreenManager::RenderOnGUI || LoadingScreen::loading || Store::isOpen()) return;
  using platform::GUI;
  ScreenManager::SetGUISkin();
  GUI::depth = 3;
  GUI::color = Tinted(ScreenManager::white);
  const State drawn = adventureState_;
  switch (drawn) {
    case State::Adventure:
      if (currentScreen && DrawAdventure()) return;
      break;
    case State::Aging: {
      const auto character = Player::GetCharacterData();
      const auto career = Player::GetCareerData();
      if (character && career && Aging::DrawAgingScreen(*character, *career, background, agingScreenImage)) {
        ContinueAfterAging();
        return;
      }
      break;
    }
    case State::Levelup:
      levelUpScreen.Draw();
      break;
    case State::CombatPreview:
      combatPreview.Draw(GetCurrentTags());
      break;
    default:
      break;
  }
  // The sheet button belongs to the pages of the adventure itself; the sauna has its own.
  if (adventureState_ == drawn && (drawn == State::Adventure || drawn == State::Levelup || drawn == State::Aging)) {
    if (DrawCharacterButton()) return;
  }
  const platform::Vector3 pointer = platform::Input::mousePosition();
  lastMousePos = {pointer.x, pointer.y};
}

bool AdventureManager::DrawAdventure() {
  using platform::GUI;
  using platform::Rect;
  const float w = W();
  const float h = H();
  DrawBackground();
  if (!currentScreen->image && !currentScreen->imageId.empty()) {
    currentScreen->LoadImage();
    if (currentScreen->image) ComputeImageRect();
  }
  if (currentScreen->image) {
    GUI::color = Tinted(imageTint);
    GUI::DrawTexture(imageRect, currentScreen->image);
    GUI::color = Tinted(ScreenManager::white);
  }
  const std::string text = message_.empty() ? currentScreen->text : currentScreen->text + "\n\n" + message_;
  platform::GUISkin& skin = GUI::CurrentSkin();
  const platform::GUIStyle& textStyle = skin.GetStyle("adventureText");
  textRect.height = textStyle.CalcHeight(text, textRect.width);
  choicesRect.y = textRect.y + textRect.height + 0.1f * h;
  int rows = static_cast<int>(currentScreen->choices.size()) + 2;
  if (pathCount == 0) {
    ++rows;
    choicesRect.height += 0.15f * h;
  }
  const float rowsHeight = static_cast<float>(rows) * 0.09f * h;
  scrollPosAdventure = ScreenManager::GetScrollPos(scrollPosAdventure, Rect{0, 0, w, h}, lastMousePos,
                                                   rowsHeight + choicesRect.y + 0.1f * h);
  ScreenManager* screens = ScreenManager::Instance();
  if (GUI::Button(Rect{w - 0.22f * h, 0.89f * h, 0.1f * h, 0.1f * h}, "-")) {
    if (screens) screens->DecreaseFontScale();
    return true;
  }
  if (GUI::Button(Rect{w - 0.11f * h, 0.89f * h, 0.1f * h, 0.1f * h}, "+")) {
    if (screens) screens->IncreaseFontScale();
    return true;
  }
  scrollPosAdventure = GUI::BeginScrollView(Rect{0, 0, w, h}, scrollPosAdventure,
                                            Rect{0, 0, textBounds.width, rowsHeight + textRect.height + 0.175f * h});
  GUI::Label(titleRect, currentScreen->title, skin.GetStyle("title"));
  GUI::color = Tinted(mainTextTint);
  GUI::Label(textRect, text, textStyle);
  GUI::color = Tinted(ScreenManager::white);
  GUI::BeginGroup(choicesRect);
  const std::function<void()> pressed = DrawChoices(h);
  GUI::EndGroup();
  GUI::EndScrollView();
  if (!pressed) return false;
  pressed();
  return true;
}

std::function<void()> AdventureManager::DrawChoices(float h) {
  using platform::GUI;
  using platform::Rect;
  const platform::GUIStyle& buttonStyle = GUI::CurrentSkin().GetStyle("btn_8x1");
  const auto row = [h](int a) { return Rect{0, 0.1f * h * static_cast<float>(a), 0.72f * h, 0.09f * h}; };
  const std::vector<AdventureChoice>& choices = currentScreen->choices;
  int a = 0;
  if (choices.empty()) {
    // "Leave" takes the first row, so a cancel button of a first screen sits under it, not on it.
    a = 1;
    if (GUI::Button(row(0), "Leave", buttonStyle)) {
      return [this] {
        LogStat("choose_return", false, nullptr);
        if (PlayerController* controller = PlayerController::Instance()) controller->AddAdventure(currentEntryPointId);
        SoundManager::PlaySound(SoundManager::SoundEffect::Click);
        currentScreen->ReleaseImage();
        message_.clear();
        ChooseReturnHome();
      };
    }
  }
  for (const AdventureChoice& choice : choices) {
    if (!content().RequirementsMet(choice)) continue;
    if (choice.isFight()) {
      GUI::DrawTexture(Rect{0.72f * h, 0.1f * h * static_cast<float>(a) + 0.01f * h, 0.07f * h, 0.07f * h}, fightSymbol);
    }
    if (GUI::Button(row(a), choice.text, buttonStyle)) {
      return [this, choice] { TakeChoice(choice); };
    }
    ++a;
  }
  if (currentScreen->id == kTournamentScreenId) {
    if (GUI::Button(row(static_cast<int>(choices.size())), "Leave the tournament", buttonStyle)) {
      return [this] {
        SoundManager::PlaySound(SoundManager::SoundEffect::Click);
        if (pathCount != 0) {
          LogStat("choose_return", false, nullptr);
          ChooseReturnHome();
        } else {
          ChooseCancel();
        }
      };
    }
  } else if (pathCount == 0) {
    if (GUI::Button(row(a), "I'll think about it...", buttonStyle)) {
      return [this] {
        SoundManager::PlaySound(SoundManager::SoundEffect::Click);
        ChooseCancel();
      };
    }
  }
  return {};
}

bool AdventureManager::DrawCharacterButton() {
  using platform::GUI;
  const float w = W();
  const float h = H();
  GUI::color = Tinted(ScreenManager::white);
  if (!GUI::Button(platform::Rect{w - 0.21f * h, 0.01f * h, 0.2f * h, 0.2f * h}, "",
                   GUI::CurrentSkin().GetStyle(characterButtonStyle))) {
    return false;
  }
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  if (character && character->equipmentPerks.empty()) character->SetEquipmentPerks();
  platform::GameObject& object = gameObject();
  const platform::Ref<platform::GameObject> self(&object);
  const bool opened = CharacterMenu::Open(career.get(), character.get(),
                                          [self] {
                                            if (self) self->SetActive(true);
                                          },
                                          false, nullptr, std::nullopt);
  // Hidden only once the sheet is really up; otherwise the page stays as it was.
  if (opened) object.SetActive(false);
  return true;
}

}  // namespace kelvard
