// The region scene's root, display, list and travel, built in code on the
// headless engine with the shipped catalogue and a living test character.

#include <gtest/gtest.h>

#include "menus/CharacterMenu.h"

#include <filesystem>

#include "career/AdventureFactory.h"
#include "career/AdventureList.h"
#include "career/AdventureManager.h"
#include "career/CustomizationSpot.h"
#include "career/DirectionIndicator.h"
#include "career/HealingScreen.h"
#include "career/Home.h"
#include "career/HomeGUI.h"
#include "career/Region.h"
#include "career/RegionEntry.h"
#include "career/RegionGUI.h"
#include "combat/CombatTestSupport.h"
#include "combat/HealthDisplay.h"
#include "combat/Warrior.h"
#include "core/GameSaveState.h"
#include "core/TotalStats.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "presentation/CameraController.h"
#include "presentation/CameraFollowCharacter.h"
#include "presentation/CharacterMover.h"
#include "presentation/GenericButton.h"
#include "presentation/TouchToMouseEvent.h"
#include "presentation/TransformArray.h"
#include "rules/CharacterFactory.h"
#include "rules/Experience.h"
#include "support/InputDriver.h"

namespace kelvard::test {
namespace {

// Runs the region root, its display, the adventure list and travel on the headless engine and
// checks what they leave behind. SetUp starts a game with a career under way, a figure factory,
// ground and a spawn point. Tests that need the display build it with MakeDisplay before
// StartRegion adds the root, then run frames, because much of the region's work happens in later
// frames. The small rule tables (arrival, slots, pointer, travel) call static functions and need
// no region at all. Career, character, screen size and the offered adventures are shared through
// the game's own objects, so a test sets them before the frames that read them.
class RegionSceneTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    // Career() and Character() read through managers_, so this assignment has to come before the
    // first use of either.
    managers_ = StartGame();
    // A life under way: a choice made, so no introduction opens.
    Career().choices = {100};
    // The test for a new character undoes these two values again: it clears the choices, sets the
    // experience to 0 and the level to 1.
    Career().experience = 10;
    auto& factory = platform::GameObject::Create("CharacterFactory").AddComponent<CharacterFactory>();
    factory.baseCharacterTemplate = "CharacterModels/warrior_male";
    factory.baseFemaleCharacterTemplate = "CharacterModels/warrior_female";
    // The loaded scene's main camera looks on from (0, 1, -10).
    ground_ = &platform::GameObject::Create("Ground");
    ground_->layer = platform::LayerMask::NameToLayer("Ground");
    // The box is one unit high and centred at y -0.5, so its top lies at y 0. It reaches 10 units
    // from the origin along x and z, which makes a position such as (200, 0, 200) one with no
    // ground below.
    ground_->transform().SetPosition({0, -0.5f, 0});
    ground_->AddComponent<platform::BoxCollider>().size = {20, 1, 20};
    spawn_ = &platform::GameObject::Create("PlayerSpawn");
    // The spawn point is off the origin, so an offset from it and a world position are different
    // numbers. A stored offset of (2, 0, 1), for example, has to place the avatar at (3, 0, 3).
    spawn_->transform().SetPosition({1, 0, 2});
    platform::Screen::SetSize(1280, 720);
  }

  void TearDown() override {
    // The screen size and the offered adventures are static and outlive a test. One test leaves
    // the screen at 720 x 1280, and others fill the offers with entries of their own.
    platform::Screen::SetSize(1280, 720);
    AdventureFactory::availableAdventures.clear();
    ArenaTest::TearDown();
  }

  CareerData& Career() { return *managers_.controller->careerData; }
  CharacterData& Character() { return *managers_.controller->characterData; }

  // The region's root; its start runs in the next frame.
  Home& StartRegion(int frames = 2) {
    auto& root = platform::GameObject::Create("Home");
    // The spawn point is assigned after the component is added but before a frame runs, so the
    // start already finds it. The default of two frames ends well before the started flag is set;
    // tests that need a settled figure ask for 12.
    Home& home = root.AddComponent<Home>();
    home.playerSpawnPos = spawn_;
    engine_->RunFrames(frames);
    return home;
  }

  // This can be null while no figure stands in the scene, so the tests assert it before they
  // follow the pointer.
  Warrior* Avatar() const { return managers_.controller->combatController.get(); }

  // The display with a camera of its own, hearts and the buttons the tests press.
  HomeGUI& MakeDisplay() {
    auto& root = platform::GameObject::Create("HomeGUI");
    auto& cameraObject = platform::GameObject::Create("GUICamera");
    // The camera sits 500 units below the world, so what it shows does not mix with the ground and
    // figures around y 0. With an orthographic size of 1 its view is 2 units high, from y -501 to
    // -499.
    cameraObject.transform().SetPosition({0, -500, 0});
    auto& guiCamera = cameraObject.AddComponent<platform::Camera>();
    guiCamera.orthographic = true;
    guiCamera.orthographicSize = 1;
    auto& edges = platform::GameObject::Create("Edges");
    edges.transform().SetParent(&cameraObject.transform(), false);
    left_ = &platform::GameObject::Create("Left");
    left_->transform().SetParent(&edges.transform(), false);
    right_ = &platform::GameObject::Create("Right");
    right_->transform().SetParent(&edges.transform(), false);
    // The fields are filled after the component exists. A button assigned later is not yet
    // subscribed, so a test that taps one through the input has to switch the display off and on,
    // while the refresh test calls the handler directly.
    HomeGUI& display = root.AddComponent<HomeGUI>();
    display.guiCamera = &guiCamera;
    display.left = left_;
    display.right = right_;
    display.healthDisplay = &platform::GameObject::Create("Hearts").AddComponent<HealthDisplay>();
    display.refreshButton = &platform::GameObject::Create("RefreshButton").AddComponent<GenericButton>();
    display.healButton = &platform::GameObject::Create("HealButton").AddComponent<GenericButton>();
    return display;
  }

  platform::GameObject* ground_ = nullptr;
  platform::GameObject* spawn_ = nullptr;
  platform::GameObject* left_ = nullptr;
  platform::GameObject* right_ = nullptr;
};

// ---- the root -------------------------------------------------------------------------------

TEST_F(RegionSceneTest, TheStartPlacesTheOfferThenPlaysThenRaisesTheSetUpThenStoresTheRegionAndSaves) {
  // Both callbacks append to this list by reference. It is declared before the subscriptions, so
  // it is destroyed after them.
  std::vector<std::string> order;
  platform::EventSubscription<> ready(AdventureFactory::OnInitReady, [&] { order.push_back("offer placed"); });
  platform::EventSubscription<> loaded(Home::OnLoadHome, [&] {
    order.push_back(std::string("set-up in ") + (Game::Instance()->State() == Gamestate::Play ? "play" : "not play"));
    // The resume point is still the old one while the region sets itself up.
    order.push_back(Player::GetPlayerData()->playerState == PlayerData::State::Home ? "already home" : "not yet home");
  });
  // Starting from Adventure makes the change to Home visible. The second callback reads the same
  // field to prove that the change comes after the set-up event.
  Player::GetPlayerData()->playerState = PlayerData::State::Adventure;
  Home& home = StartRegion();
  EXPECT_EQ(order, (std::vector<std::string>{"offer placed", "set-up in play", "not yet home"}));
  EXPECT_EQ(Player::GetPlayerData()->playerState, PlayerData::State::Home);
  // The state is parsed from the stored text and not read from memory, so this fails if the region
  // changes the resume point without saving it.
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored && stored->playerData);
  EXPECT_EQ(stored->playerData->playerState, PlayerData::State::Home);
  EXPECT_FALSE(Career().gameStarted);
  EXPECT_FALSE(home.playerTransform);
  // The delay is in seconds and the engine steps 60 frames a second; the two extra frames are a
  // margin past the end. The flag and playerTransform are still unset before this run and are both
  // set after it.
  engine_->RunFrames(static_cast<int>(Home::kGameStartedDelay * 60) + 2);
  EXPECT_TRUE(Career().gameStarted);
  ASSERT_TRUE(Avatar());
  EXPECT_EQ(home.playerTransform.get(), &Avatar()->gameObject());
  const auto later = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(later && later->careerData);
  EXPECT_TRUE(later->careerData->gameStarted) << "the started flag is kept";
}

TEST_F(RegionSceneTest, TheViewDistanceFollowsTheGraphicsQuality) {
  // Levels 0 and 1 have distances of their own, and 2 and 5 share the last one, so a level above
  // the table's end still gets 120.
  const std::pair<int, float> cases[] = {{0, 50.0f}, {1, 80.0f}, {2, 120.0f}, {5, 120.0f}};
  for (const auto& [level, farClip] : cases) EXPECT_EQ(Home::FarClipForQuality(level), farClip) << level;
  platform::QualitySettings::SetQualityLevel(1);
  engine_->RunFrames(1);
  platform::Camera* main = platform::Camera::main();
  ASSERT_TRUE(main);
  // 1000 is farther than any distance in the table, so a smaller value afterwards shows that the
  // region's start wrote it.
  main->farClipPlane = 1000;
  StartRegion();
  // The expected distance comes from the level in force, not from the 1 requested above.
  EXPECT_EQ(main->farClipPlane, Home::FarClipForQuality(platform::QualitySettings::GetQualityLevel()));
  EXPECT_LT(main->farClipPlane, 1000.0f);
}

TEST_F(RegionSceneTest, AFallenAvatarIsPutBackOnTheSpawnPointOnlyOnceTheRegionHasStarted) {
  Home& home = StartRegion();
  ASSERT_TRUE(Avatar());
  platform::GameObject& avatar = Avatar()->gameObject();
  engine_->RunFrames(10);
  // Before the start is over the avatar may stand anywhere.
  avatar.transform().SetPosition({200, 0, 200});
  engine_->RunFrames(1);
  EXPECT_EQ(avatar.transform().position().x, 200.0f);
  // The 13 frames run so far (2, 10 and 1) are the margin here, so the delay alone is enough to
  // pass the start.
  engine_->RunFrames(static_cast<int>(Home::kGameStartedDelay * 60));
  ASSERT_TRUE(home.playerTransform);
  // Its own colliders (here a shield hanging below it on the player's layer) are no ground.
  auto& below = platform::GameObject::Create("Below");
  below.layer = platform::LayerMask::NameToLayer("Player");
  below.transform().SetParent(&avatar.transform(), false);
  below.transform().localPosition = {0, -3, 0};
  // The box hangs three units straight below the avatar and moves with it. If it counted as
  // ground, the avatar would stay at (300, 0, 300) instead of returning to the spawn point.
  below.AddComponent<platform::BoxCollider>().size = {2, 0.2f, 2};
  avatar.transform().SetPosition({300, 0, 300});
  engine_->RunFrames(1);
  EXPECT_EQ(avatar.transform().position(), spawn_->transform().position());
  // Over the ground it stays where it is.
  avatar.transform().SetPosition({5, 0, 5});
  engine_->RunFrames(1);
  // The tolerance allows some movement but still tells the two outcomes apart: an avatar put back
  // on the spawn point would stand at x 1, far outside 5 plus or minus 0.5.
  EXPECT_NEAR(avatar.transform().position().x, 5.0f, 0.5f);
}

TEST_F(RegionSceneTest, GroundOnlyCountsOnTheWorldsLayers) {
  auto& avatar = platform::GameObject::Create("Walker");
  avatar.transform().SetPosition({100, 0, 100});
  auto& floor = platform::GameObject::Create("Floor");
  floor.transform().SetPosition({100, -1, 100});
  floor.AddComponent<platform::BoxCollider>().size = {4, 0.5f, 4};
  engine_->RunFrames(1);
  // The same floor passes through all the cases, so the layer alone can change the answer. 3 and
  // 30 count while their neighbours 2 and 31 do not, which fixes both ends of the range.
  const std::pair<int, bool> cases[] = {{0, false}, {2, false}, {3, true}, {11, true}, {30, true}, {31, false}};
  for (const auto& [layer, ground] : cases) {
    floor.layer = layer;
    EXPECT_EQ(Home::HasGroundBelow(avatar), ground) << "layer " << layer;
  }
}

TEST_F(RegionSceneTest, TheRegionLinesUpTheWalkingFigureWithMoverAndCameraOnItsSpawnPoint) {
  // The stored position is an offset from the spawn point, not a world position: (1, 0, 2) plus
  // (2, 0, 1) gives the (3, 0, 3) checked below.
  Career().SetRegionPosition(RegionId::Home, {2, 0, 1});
  StartRegion(12);
  Warrior* avatar = Avatar();
  ASSERT_TRUE(avatar);
  CharacterMover* mover = managers_.controller->character.get();
  ASSERT_TRUE(mover);
  EXPECT_EQ(&mover->gameObject(), &avatar->gameObject());
  EXPECT_TRUE(mover->enabled()) << "the mover is back on after the figure settled";
  EXPECT_EQ(mover->walkAnimation, "walk");
  EXPECT_NEAR(avatar->transform().position().x, 3.0f, 0.05f);
  EXPECT_NEAR(avatar->transform().position().z, 3.0f, 0.05f);
}

TEST_F(RegionSceneTest, TapsWalkOnlyToAdventureSourcesAndALongHoldRuns) {
  engine_->RunFrames(1);
  platform::Camera* main = platform::Camera::main();
  ASSERT_TRUE(main);
  auto& cameraMode = main->gameObject().AddComponent<CameraController>();
  MakeDisplay();
  StartRegion(12);
  cameraMode.Follow();
  CharacterMover* mover = managers_.controller->character.get();
  ASSERT_TRUE(mover);
  // The fence and the shrine are boxes of the same size standing on the ground on either side of
  // the avatar. The tag on the shrine is what entitles it to become a target.
  auto& fence = platform::GameObject::Create("Fence");
  fence.transform().SetPosition({-3, 0.5f, 3});
  fence.AddComponent<platform::BoxCollider>().size = {1, 1, 1};
  auto& source = platform::GameObject::Create("Shrine");
  source.tag = "AdventureSource";
  source.transform().SetPosition({3, 0.5f, 3});
  source.AddComponent<platform::BoxCollider>().size = {1, 1, 1};
  engine_->RunFrames(1);
  InputDriver input(engine_->engine());
  // A tap on a plain collider does not make it a place to arrive at.
  input.Tap(InputDriver::ScreenPointOf(fence, main));
  input.RunQueued();
  // Only the target is checked. Whether the tap sets the avatar walking is left open.
  EXPECT_NE(mover->targetCollider.get(), fence.GetComponent<platform::Collider>());
  // A tap on an adventure source walks there and makes it the target.
  input.Tap(InputDriver::ScreenPointOf(source, main));
  input.RunQueued();
  EXPECT_TRUE(mover->isMoving);
  EXPECT_FALSE(mover->run);
  EXPECT_EQ(mover->targetCollider.get(), source.GetComponent<platform::Collider>());
  // The walk to the shrine is ended here, so the movement seen below can come only from the hold.
  mover->Stop();
  // Holding on the ground walks toward the point and, after a second, runs.
  const platform::Vector2 groundPoint = InputDriver::ScreenPointOf(*ground_, main);
  // The 80 frames are read in parts: after 30 (half a second) the avatar still walks, after 70
  // (about 1.17 seconds) it runs. The last ten are played out at the end, so the press does not
  // stay half done.
  input.Hold(groundPoint, 80);
  engine_->RunFrames(30);
  EXPECT_TRUE(mover->isMoving);
  EXPECT_FALSE(mover->run);
  engine_->RunFrames(40);
  EXPECT_TRUE(mover->run) << "held for more than a second";
  input.RunQueued();
}

// ---- the start's one screen ----------------------------------------------------------------

TEST_F(RegionSceneTest, ANewCharacterWithoutAnIntroductionScreenStartsInTheRegionWithAnError) {
  // Stories read from a folder that holds none: the introduction has no screen.
  const std::filesystem::path shipped = platform::Resources::Root();
  const std::filesystem::path noStories =
      std::filesystem::path(KELVARD_TEST_BINARY_DIR) / "test-home" / "no-stories";
  std::filesystem::create_directories(noStories);
  platform::Resources::SetRoot(noStories);
  // The factory is reset after each change of the root, here and in the guard below, so stories
  // read from one folder do not serve for the other.
  AdventureFactory::Reset();
  // The destructor puts the shipped root back on every way out, including a failed assertion that
  // returns early. Later tests read the same static root.
  struct RestoreRoot {
    std::filesystem::path root;
    ~RestoreRoot() {
      platform::Resources::SetRoot(root);
      AdventureFactory::Reset();
    }
  } restore{shipped};
  // Without choices or experience at level 1 the character counts as new, so the start looks for
  // the introduction. With no screen to show, the region still comes up and reports None.
  Career().choices.clear();
  Career().experience = 0;
  Character().level = 1;
  LogCapture log;
  Home& home = StartRegion();
  EXPECT_EQ(home.startScreen(), Home::StartScreen::None);
  EXPECT_TRUE(log.Contains("introduction adventure 45 has no first screen"));
}

TEST_F(RegionSceneTest, TheDisplayOpensNothingOfItsOwnWhenTheRootOpensTheLevelUp) {
  Character().wounds = 1;
  Career().experience = 1000000;
  // This guards the set-up: if the rules asked for more experience, no level-up would open and the
  // test would prove nothing. The wound alone would open the sauna, as the next test shows.
  ASSERT_TRUE(Experience::CanLevelUp(Career(), Character()));
  int saunaOpened = 0;
  // The event reports closing as well as opening, so only a true value is counted.
  platform::EventSubscription<bool> sauna(HealingScreen::OnSaunaOpen, [&](bool open) { saunaOpened += open ? 1 : 0; });
  MakeDisplay();
  Home& home = StartRegion();
  EXPECT_EQ(home.startScreen(), Home::StartScreen::LevelUp);
  EXPECT_EQ(saunaOpened, 0);
}

TEST_F(RegionSceneTest, AWoundedCharacterArrivingOpensTheSauna) {
  // The wound is the same as in the test before, but the experience stays at the fixture's 10, so
  // no level-up takes the place of the sauna.
  Character().wounds = 1;
  int saunaOpened = 0;
  platform::EventSubscription<bool> sauna(HealingScreen::OnSaunaOpen, [&](bool open) { saunaOpened += open ? 1 : 0; });
  MakeDisplay();
  StartRegion();
  EXPECT_EQ(saunaOpened, 1);
}

TEST_F(RegionSceneTest, TheDisplaysArrivalChoices) {
  struct Case {
    int wounds;
    size_t adventures;
    std::vector<std::string> selected;
    HomeGUI::Arrival expected;
  };
  const std::vector<std::string> kit{"basicsword", "basicshield"};
  // A wound wins over everything else. Otherwise the sheet opens at 3, 10 or 25 adventures, but
  // not at 0 or 11, and only with exactly the starting kit. The order of the kit does not matter,
  // while an extra piece or the same sword twice is no longer the kit.
  const Case cases[] = {
      {1, 3, kit, HomeGUI::Arrival::Sauna},
      {0, 3, kit, HomeGUI::Arrival::Sheet},
      {0, 10, {"basicshield", "basicsword"}, HomeGUI::Arrival::Sheet},
      {0, 25, kit, HomeGUI::Arrival::Sheet},
      {0, 11, kit, HomeGUI::Arrival::Nothing},
      {0, 0, kit, HomeGUI::Arrival::Nothing},
      {0, 10, {"basicsword", "basicshield", "helmet_norman"}, HomeGUI::Arrival::Nothing},
      {0, 10, {"basicsword", "basicsword"}, HomeGUI::Arrival::Nothing},
  };
  for (const Case& c : cases) {
    CareerData career;
    // The ids are distinct and run from 1, so a count of 3 gives {1, 2, 3}. The choice depends on
    // how many there are.
    for (size_t i = 0; i < c.adventures; ++i) career.adventures.push_back(static_cast<int>(i) + 1);
    CharacterData character;
    character.wounds = c.wounds;
    character.selectedEquipment = c.selected;
    EXPECT_EQ(HomeGUI::ChooseArrival(career, character), c.expected) << c.wounds << " wounds, " << c.adventures;
  }
}

TEST_F(RegionSceneTest, TheDisplayHidesOnlyWhileTheSheetIsUp) {
  Career().adventures = {1, 2, 3};
  Character().selectedEquipment = {"basicsword", "basicshield"};
  HomeGUI& display = MakeDisplay();
  StartRegion(12);
  // Three adventures taken with the starting kit only: the sheet opens on arrival.
  EXPECT_FALSE(display.IsShown());
  CharacterMenu* sheet = platform::GameObject::FindObjectOfType<CharacterMenu>();
  ASSERT_TRUE(sheet);
  // No frame runs between closing the sheet and the checks, so the display and the Play state have
  // to come back within Close itself.
  sheet->Close();
  EXPECT_TRUE(display.IsShown()) << "closing the sheet brings the display back";
  EXPECT_EQ(Game::Instance()->State(), Gamestate::Play);
}

TEST_F(RegionSceneTest, ThePauseHidesTheDisplayAndPlayShowsItAgain) {
  HomeGUI& display = MakeDisplay();
  StartRegion(12);
  ASSERT_TRUE(display.IsShown());
  // Each change is checked without a frame in between, so the display has to answer at once.
  // Pausing and the Uninteractive state are two separate reasons to hide, and each is set and
  // lifted by itself.
  Game::SetIsPaused(true);
  EXPECT_FALSE(display.IsShown());
  Game::SetIsPaused(false);
  EXPECT_TRUE(display.IsShown());
  Game::Instance()->SetState(Gamestate::Uninteractive);
  EXPECT_FALSE(display.IsShown());
  Game::Instance()->SetState(Gamestate::Play);
  EXPECT_TRUE(display.IsShown());
}

// ---- counters, hearts, buttons ---------------------------------------------------------------

TEST_F(RegionSceneTest, TheCountersShowSilverAndEpicPointsWithTheirGlyphs) {
  EXPECT_EQ(HomeGUI::SilverLabel(80), "$80");
  // The escape takes exactly four hex digits, 20ac, so the 0 after it is the amount and not part
  // of the character.
  EXPECT_EQ(HomeGUI::EpicLabel(0), "\u20ac0");
}

TEST_F(RegionSceneTest, TheHeartsAreRebuiltWhenTheHealthChangesAndShowTheWounds) {
  HomeGUI& display = MakeDisplay();
  Character().wounds = 0;
  StartRegion(12);
  HealthDisplay& hearts = *display.healthDisplay;
  const int before = HealthDisplay::HeartsFor(Character());
  EXPECT_EQ(hearts.heartCount, before);
  // The perk raises the number of hearts without any call to the display. The assertion that the
  // count grew makes sure there is a change to notice in the next frame.
  Character().perks.push_back("brightness_clan");
  const int after = HealthDisplay::HeartsFor(Character());
  ASSERT_GT(after, before);
  engine_->RunFrames(1);
  EXPECT_EQ(hearts.heartCount, after) << "rebuilt in the frame the health changed";
  Character().wounds = 1;
  // No frame has run since the wound was set, so the hearts are refreshed by hand. Wounds empty
  // them from the back: the first stays full and the last shows the empty mesh.
  hearts.SetHearts();
  const auto models = hearts.HeartModels();
  ASSERT_EQ(static_cast<int>(models.size()), after);
  EXPECT_EQ(models.front(), hearts.fullMesh);
  EXPECT_EQ(models.back(), hearts.emptyMesh);
}

TEST_F(RegionSceneTest, EachRefreshCountsOnceSurvivesTheSaveAndReloadsTheRegion) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "RuinedVillage", "ForeignStronghold", "Thickwood"});
  HomeGUI& display = MakeDisplay();
  StartRegion();
  // The count is compared with its value before the press, so the test does not depend on where
  // the statistics start.
  const int before = Player::Instance()->totalStats->adventureRefreshCount;
  display.HandleButtonPress(*display.refreshButton);
  EXPECT_EQ(Player::Instance()->totalStats->adventureRefreshCount, before + 1);
  SaveManager::Save(false);
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored && stored->totalStats);
  EXPECT_EQ(stored->totalStats->adventureRefreshCount, before + 1);
  // The scene is loaded in the frame after the press. The objects built above belong to the scene
  // before it, so nothing past this line uses them.
  engine_->RunFrames(1);
  EXPECT_EQ(ActiveScene(), "Home");
}

TEST_F(RegionSceneTest, TheEdgeAnchorsFollowTheScreenInTheFrameItTurns) {
  HomeGUI& display = MakeDisplay();
  StartRegion();
  // With an orthographic size of 1 the half width of the view equals the aspect ratio: 1280 / 720
  // is about 1.778, and after the turn 720 / 1280 is 0.5625. The left anchor takes the same value
  // negated.
  EXPECT_NEAR(right_->transform().localPosition.x, 1280.0f / 720.0f, 1e-4f);
  EXPECT_NEAR(left_->transform().localPosition.x, -1280.0f / 720.0f, 1e-4f);
  platform::Screen::SetSize(720, 1280);
  // The orientation follows from the size at once, before a frame runs; the anchors and the
  // display's own record of it take one frame more.
  EXPECT_EQ(platform::Screen::orientation, platform::ScreenOrientation::Portrait);
  engine_->RunFrames(1);
  EXPECT_NEAR(right_->transform().localPosition.x, 720.0f / 1280.0f, 1e-4f);
  EXPECT_EQ(display.lastScreenOrientation, platform::ScreenOrientation::Portrait);
}

TEST_F(RegionSceneTest, ATapOnADisplayButtonReachesItThroughTheDisplaysCameraAndNotTheWorld) {
  HomeGUI& display = MakeDisplay();
  auto& touch = display.guiCamera->gameObject().AddComponent<TouchToMouseEvent>();
  touch.cam = display.guiCamera.get();
  touch.callManually = true;
  display.guiTouch = &touch;
  // The height is relative to the camera at y -500. Buttons at 0.2 and -0.2 with a height of 0.12
  // lie inside the view and do not overlap, and z 2 puts them in front of the camera. The return
  // type is spelled out because a deduced one would drop the reference.
  const auto makeButton = [&](const std::string& name, float y) -> GenericButton& {
    auto& object = platform::GameObject::Create(name);
    object.layer = platform::LayerMask::NameToLayer("GUI");
    object.transform().SetPosition({0, -500 + y, 2});
    object.AddComponent<platform::BoxCollider>().size = {0.4f, 0.12f, 0.04f};
    return object.AddComponent<GenericButton>();
  };
  display.viewModeButtonFollowMode = &makeButton("FollowButton", 0.2f);
  display.viewModeButtonTopView = &makeButton("TopViewButton", -0.2f);
  // One of the pair starts hidden, so the tap has to swap both: the pressed button goes and the
  // other appears.
  display.viewModeButtonTopView->gameObject().SetActive(false);
  // Buttons are subscribed when the display is enabled.
  display.SetEnabled(false);
  display.SetEnabled(true);
  StartRegion(12);
  ASSERT_TRUE(display.IsShown());
  InputDriver input(engine_->engine());
  // This queues the tap and reports whether it could be aimed; RunQueued then plays it. A camera
  // name that does not exist gives false, as the last line checks.
  ASSERT_TRUE(input.TapObjectThrough("FollowButton", "GUICamera"));
  input.RunQueued();
  engine_->RunFrames(1);
  EXPECT_FALSE(display.viewModeButtonFollowMode->gameObject().activeSelf());
  EXPECT_TRUE(display.viewModeButtonTopView->gameObject().activeSelf());
  EXPECT_FALSE(input.TapObjectThrough("FollowButton", "NoSuchCamera"));
}

TEST_F(RegionSceneTest, OutsideHomeTheCameraModeButtonsHideAndTheCameraFollowsTheAvatar) {
  engine_->RunFrames(1);
  platform::Camera* main = platform::Camera::main();
  ASSERT_TRUE(main);
  auto& follow = main->gameObject().AddComponent<CameraFollowCharacter>();
  auto& cameraMode = main->gameObject().AddComponent<CameraController>();
  // The region is set before the root starts, because the start decides from it whether the mode
  // buttons show and how the camera behaves.
  Career().SetRegion(RegionId::RuinedVillage);
  HomeGUI& display = MakeDisplay();
  display.viewModeButtonFollowMode = &platform::GameObject::Create("FollowButton").AddComponent<GenericButton>();
  display.viewModeButtonTopView = &platform::GameObject::Create("TopViewButton").AddComponent<GenericButton>();
  StartRegion(2);
  EXPECT_FALSE(display.viewModeButtonFollowMode->gameObject().activeSelf());
  EXPECT_FALSE(display.viewModeButtonTopView->gameObject().activeSelf());
  // The buttons are already hidden after two frames, but the avatar needs a few more before the
  // camera can take it as its target.
  engine_->RunFrames(8);
  ASSERT_TRUE(Avatar());
  EXPECT_EQ(cameraMode.mode, CameraController::Mode::CharacterFollow);
  EXPECT_EQ(follow.target.get(), &Avatar()->gameObject());
}

TEST_F(RegionSceneTest, TheHealButtonShowsWhileTheCharacterIsWounded) {
  HomeGUI& display = MakeDisplay();
  StartRegion(12);
  EXPECT_FALSE(display.healButton->gameObject().activeSelf());
  Character().wounds = 2;
  // Nothing tells the button about the wound. The display notices it in its next frame.
  engine_->RunFrames(1);
  EXPECT_TRUE(display.healButton->gameObject().activeSelf());
}

// ---- the adventure list ----------------------------------------------------------------------

TEST_F(RegionSceneTest, ThePointerIsOverTheListsColumnDownToItsLastShownRow) {
  struct Case {
    platform::Vector2 pointer;
    int rows;
    bool over;
  };
  // 1280 x 720: the column runs from x 460 to 820; a row is 45 pixels high.
  const Case cases[] = {
      {{640, 700}, 1, true},  {{460, 719}, 1, true},  {{820, 700}, 1, false}, {{459, 700}, 1, false},
      {{640, 676}, 1, true},  {{640, 675}, 1, false}, {{640, 500}, 5, true},  {{640, 495}, 5, false},
      {{640, 720}, 1, true},  {{640, 721}, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdventureList::PointerOver(c.pointer, 1280, 720, c.rows), c.over)
        << c.pointer.x << "," << c.pointer.y << " rows " << c.rows;
  }
}

TEST_F(RegionSceneTest, AnOfferGetsARowOnlyWhereTheSlotArrayHasItsPlace) {
  struct Case {
    int giverId;
    RegionId region;
    size_t slots;
    std::optional<size_t> slot;
  };
  // Stronghold givers count from 200, so 245 wants slot 45 and 205 slot 5; Home givers are used as
  // they are. An index past the array, such as 10 in ten slots, gives no slot, and neither does a
  // giver that belongs to another region.
  const Case cases[] = {
      {245, RegionId::ForeignStronghold, 50, 45}, {245, RegionId::ForeignStronghold, 10, std::nullopt},
      {205, RegionId::ForeignStronghold, 10, 5},  {9, RegionId::Home, 10, 9},
      {10, RegionId::Home, 10, std::nullopt},     {305, RegionId::Home, 10, std::nullopt},
      {95, RegionId::RuinedVillage, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    AdventureEntryPoint entry;
    entry.giverId = c.giverId;
    EXPECT_EQ(AdventureList::SlotIndexOf(entry, c.region, c.slots), c.slot) << c.giverId;
  }
}

TEST_F(RegionSceneTest, TheListHoldsTheSpotTheOffersAndWhileWoundedTheSaunaFirst) {
  auto& slots = platform::GameObject::Create("AdventureEntryPointSlots").AddComponent<TransformArray>();
  for (int i = 0; i < 10; ++i) slots.array.emplace_back(&platform::GameObject::Create("Slot" + std::to_string(i)));
  auto& list = platform::GameObject::Create("AdventureList").AddComponent<AdventureList>();
  list.customizationEntry = &platform::GameObject::Create("Spot");
  AdventureEntryPoint inside;
  inside.id = 3;
  inside.giverId = 3;
  inside.adventureName = "The Drowned Bell";
  AdventureEntryPoint outside = inside;
  outside.id = 12;
  outside.giverId = 12;
  // Only the first of the three can get a row. The second is an empty entry, and giver 12 has no
  // place among ten slots. With the customisation spot that makes two rows, and the story stands
  // at slot 3, its giver's number.
  AdventureFactory::availableAdventures = {inside, AdventureEntryPoint{}, outside};
  engine_->RunFrames(1);
  list.Init();
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].name, AdventureList::kCustomizeLabel);
  EXPECT_EQ(list.entries[1].name, "The Drowned Bell");
  EXPECT_EQ(list.entries[1].position.get(), slots.array[3].get());
  Character().wounds = 1;
  // The sauna row comes in front, so the other rows move down by one. An index kept from before
  // the wound would now name a different row.
  engine_->RunFrames(1);
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].name, AdventureList::kSaunaLabel);
  int saunaOpened = 0;
  platform::EventSubscription<bool> sauna(HealingScreen::OnSaunaOpen, [&](bool open) { saunaOpened += open ? 1 : 0; });
  list.Choose(0);
  EXPECT_EQ(saunaOpened, 1) << "the sauna row opens the sauna at once";
  Character().wounds = 0;
  engine_->RunFrames(1);
  EXPECT_FALSE(list.hasSaunaEntry());
}

TEST_F(RegionSceneTest, TheListIsNeverUnderThePointerWithoutRowsOrOutOfPlay) {
  auto& list = platform::GameObject::Create("AdventureList").AddComponent<AdventureList>();
  engine_->RunFrames(1);
  Game::Instance()->SetState(Gamestate::Play);
  InputDriver input(engine_->engine());
  // The point lies inside the column and in the first row's strip, which runs from above 675 to
  // 720. Place and rows are therefore not what hides the list in the later checks.
  input.Hold({640, 710}, 2);
  engine_->RunFrames(1);
  EXPECT_FALSE(list.IsMouseOver()) << "no rows yet";
  // The pointer has not moved and no frame has run since the last check, so the rows made here are
  // what turns the answer.
  list.Init();
  EXPECT_TRUE(list.IsMouseOver());
  Game::SetIsPaused(true);
  EXPECT_FALSE(list.IsMouseOver());
  Game::SetIsPaused(false);
  Game::Instance()->SetState(Gamestate::Uninteractive);
  EXPECT_FALSE(list.IsMouseOver());
}

TEST_F(RegionSceneTest, ChoosingARowSendsTheGuideAndWalksTheAvatarToThePlace) {
  StartRegion(12);
  ASSERT_TRUE(Avatar());
  auto& place = platform::GameObject::Create("Well");
  place.transform().SetPosition({6, 0, 6});
  place.AddComponent<platform::BoxCollider>().size = {1, 1, 1};
  auto& guideObject = platform::GameObject::Create("Guide");
  auto& guide = guideObject.AddComponent<DirectionIndicator>();
  auto& list = platform::GameObject::Create("AdventureList").AddComponent<AdventureList>();
  list.indicator = &guide;
  // The character has no wounds, so there is no sauna row and the customisation row is number 0,
  // the one chosen below.
  list.customizationEntry = &place;
  engine_->RunFrames(1);
  list.Init();
  // The list is marked open by hand, so that its closing after the choice can be seen.
  list.isOpen = true;
  list.Choose(0);
  EXPECT_EQ(guide.target.get(), &place);
  CharacterMover* mover = managers_.controller->character.get();
  ASSERT_TRUE(mover);
  EXPECT_TRUE(mover->isMoving);
  EXPECT_FALSE(mover->run);
  EXPECT_EQ(mover->targetCollider.get(), place.GetComponent<platform::Collider>());
  // Four frames are about 0.067 seconds, just past the 0.05 the list waits before it closes.
  engine_->RunFrames(4);
  EXPECT_FALSE(list.isOpen) << "closed 0.05 s after the choice";
  // Ten seconds leave the guide time to arrive. It lets go of its target within one unit, and the
  // check below adds 0.1 for the length of the last step.
  engine_->RunFrames(600);
  EXPECT_FALSE(guide.target) << "the guide stops within a unit of the place";
  EXPECT_LE((guideObject.transform().position() - place.transform().position()).magnitude(), 1.0f + 0.1f);
}

TEST_F(RegionSceneTest, ReachingTheCustomisationSpotOpensTheSheet) {
  MakeDisplay();
  auto& spot = platform::GameObject::Create("Spot").AddComponent<CustomizationSpot>();
  engine_->RunFrames(1);
  // The handler is found by its name at run time, so renaming the method would show up here and
  // not when compiling.
  spot.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_TRUE(platform::GameObject::FindObjectOfType<CharacterMenu>()) << "the sheet opened";
}

// ---- regions and travel ------------------------------------------------------------------------

TEST_F(RegionSceneTest, StoredRegionsThatNameNoSceneAreHome) {
  // 2 and 4 keep their region, while 0, 1, 9 and -1 all come out as Home. A number read from a
  // save is cast without a check, so it has to pass through Known before it picks a scene.
  const std::pair<int, RegionId> cases[] = {{0, RegionId::Home}, {1, RegionId::Home}, {2, RegionId::RuinedVillage},
                                            {4, RegionId::Thickwood}, {9, RegionId::Home}, {-1, RegionId::Home}};
  for (const auto& [value, region] : cases) EXPECT_EQ(Region::Known(static_cast<RegionId>(value)), region) << value;
}

TEST_F(RegionSceneTest, TravelStoresTheAvatarsOffsetUnderTheRegionLeftOnlyFromARunningRegion) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "RuinedVillage", "ForeignStronghold", "Thickwood"});
  Career().SetRegion(RegionId::Thickwood);
  StartRegion(12);
  ASSERT_TRUE(Avatar());
  // The avatar stands at (4, 0, 1) in the world. What is stored is its distance from the spawn
  // point, (3, 0, -1), under Thickwood, the region it leaves; the destination's entry stays at
  // zero.
  Avatar()->transform().SetPosition(spawn_->transform().position() + platform::Vector3{3, 0, -1});
  Region::LoadRegion(RegionId::RuinedVillage);
  EXPECT_EQ(Career().GetRegionPosition(RegionId::Thickwood), (platform::Vector3{3, 0, -1}));
  EXPECT_EQ(Career().GetRegionPosition(RegionId::RuinedVillage), platform::Vector3{});
  EXPECT_EQ(Career().lastRegion, RegionId::RuinedVillage);
  engine_->RunFrames(2);
  ASSERT_EQ(ActiveScene(), "RuinedVillage");
  // The title, arena and funeral have no region root: nothing is stored from there.
  Region::LoadRegion(RegionId::Home);
  EXPECT_EQ(Career().GetRegionPosition(RegionId::RuinedVillage), platform::Vector3{});
}

TEST_F(RegionSceneTest, AnAdventureOpenedInARegionRemembersWhereTheAvatarStood) {
  Career().SetRegion(RegionId::Thickwood);
  StartRegion(12);
  ASSERT_TRUE(Avatar());
  AdventureManager& flow = AdventureManager::EnsureInstance();
  Avatar()->transform().SetPosition(spawn_->transform().position() + platform::Vector3{-2, 0, 4});
  // The position is stored when the adventure opens, again as an offset: (-1, 0, 6) less the spawn
  // point is (-2, 0, 4). The adventure is 45 in both calls, first in one and last in the other.
  flow.StartAdventure(45, AdventureFactory::GetScreen(100, 45));
  EXPECT_EQ(Career().GetRegionPosition(RegionId::Thickwood), (platform::Vector3{-2, 0, 4}));
}

TEST_F(RegionSceneTest, TravelButtonsAndPortalsShowWhereThereIsSomethingToDo) {
  struct Case {
    RegionId destination;
    RegionId current;
    int count;
    bool button;
    bool portal;
  };
  // A button needs a destination other than the current region and either Home or a count above
  // zero. A portal ignores where the character is: Home stays, any other needs a count above zero.
  // A count of -1 is treated like 0.
  const Case cases[] = {
      {RegionId::Home, RegionId::Home, 0, false, true},
      {RegionId::Home, RegionId::Thickwood, 0, true, true},
      {RegionId::Thickwood, RegionId::Thickwood, 5, false, true},
      {RegionId::Thickwood, RegionId::Home, 0, false, false},
      {RegionId::RuinedVillage, RegionId::Home, 1, true, true},
      {RegionId::ForeignStronghold, RegionId::Home, -1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegionGUI::ShowsButton(c.destination, c.current, c.count), c.button)
        << ToString(c.destination) << " from " << ToString(c.current);
    EXPECT_EQ(RegionEntry::Stays(c.destination, c.count), c.portal) << ToString(c.destination);
  }
}

TEST_F(RegionSceneTest, ANewLifeInTheSameRunTravelsOnlyWhereItsOwnCountsLead) {
  // A seasoned life has stories waiting in Thickwood.
  Character().level = 8;
  AdventureFactory::CreateEntryPoints();
  // Without stories for the first life, a zero at the end would prove nothing about the count
  // being replaced.
  ASSERT_GT(AdventureFactory::GetRegionEntrypointCount(RegionId::Thickwood), 0);

  // The next life starts at level 1 with nothing done: its first offer is the introduction alone.
  Character().level = 1;
  Career().choices.clear();
  Career().experience = 0;
  auto& gui = platform::GameObject::Create("Travel").AddComponent<RegionGUI>();
  gui.thickwoodButton = &platform::GameObject::Create("TravelThickwood").AddComponent<GenericButton>();
  auto& portal = platform::GameObject::Create("PortalThickwood");
  portal.AddComponent<RegionEntry>().region = RegionId::Thickwood;
  // The portal may be destroyed when the new count arrives, which would leave the plain reference
  // dangling. This handle turns false instead, so it is the one to ask afterwards.
  const platform::Ref<platform::GameObject> portalRef(portal);
  // The button and the portal get a frame to start before the offers are made, and another
  // afterwards to act on the new count.
  engine_->RunFrames(1);
  AdventureFactory::CreateEntryPoints();
  engine_->RunFrames(1);
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::Thickwood), 0) << "the last life's count is gone";
  EXPECT_FALSE(gui.thickwoodButton->gameObject().activeSelf());
  EXPECT_FALSE(static_cast<bool>(portalRef)) << "no way to Thickwood for a life that has nothing to do there";
}

TEST_F(RegionSceneTest, InHomeOnlyTheWayHomeIsHiddenWhenNoRegionOffersAnything) {
  auto& gui = platform::GameObject::Create("Travel").AddComponent<RegionGUI>();
  gui.homeButton = &platform::GameObject::Create("TravelHome").AddComponent<GenericButton>();
  gui.thickwoodButton = &platform::GameObject::Create("TravelThickwood").AddComponent<GenericButton>();
  auto& portal = platform::GameObject::Create("PortalThickwood");
  portal.AddComponent<RegionEntry>().region = RegionId::Thickwood;
  auto& home = platform::GameObject::Create("PortalHome");
  home.AddComponent<RegionEntry>().region = RegionId::Home;
  const platform::Ref<platform::GameObject> portalRef(portal);
  engine_->RunFrames(1);
  AdventureFactory::CreateEntryPoints();
  engine_->RunFrames(1);
  EXPECT_FALSE(gui.homeButton->gameObject().activeSelf());
  // Whether Thickwood has anything to offer depends on the shipped catalogue, so button and portal
  // are compared with the count and not with a fixed answer.
  EXPECT_EQ(gui.thickwoodButton->gameObject().activeSelf(), AdventureFactory::GetRegionEntrypointCount(RegionId::Thickwood) > 0);
  EXPECT_EQ(static_cast<bool>(portalRef), AdventureFactory::GetRegionEntrypointCount(RegionId::Thickwood) > 0);
  EXPECT_TRUE(home.activeSelf());
}

TEST_F(RegionSceneTest, TheResumeRoadLoadsAKnownRegionAndMakesItTheCareers) {
  UseScenes({"Splash", "GameLoader", "MainMenu", "Home", "RuinedVillage", "ForeignStronghold", "Thickwood"});
  // 9 names no region. It is put both in the career and in the current region, and resuming has to
  // correct both, not just load the Home scene.
  Career().lastRegion = static_cast<RegionId>(9);
  Region::current = static_cast<RegionId>(9);
  // The resume point decides where ContinueGame leads; Home sends it to the stored region.
  Player::GetPlayerData()->playerState = PlayerData::State::Home;
  Player::ContinueGame();
  engine_->RunFrames(2);
  EXPECT_EQ(ActiveScene(), "Home");
  EXPECT_EQ(Career().lastRegion, RegionId::Home);
  EXPECT_EQ(Region::current, RegionId::Home);
}

}  // namespace
}  // namespace kelvard::test
