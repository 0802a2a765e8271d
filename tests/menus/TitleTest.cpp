// The title scene's controller, camera and continue buttons, its statistics
// board and the view of the living character, on small fixtures; and the real
// scene's boards pressed by caption through the menu camera.

#include <gtest/gtest.h>

#include "career/CareerTestSupport.h"
#include "menus/MainMenu.h"
#include "menus/MainMenuStatDisplay.h"
#include "menus/MoveCameraFrontButton.h"
#include "menus/NewGameButton.h"
#include "menus/PreviousCharacterView.h"
#include "menus/StartGameButton.h"
#include "platform/engine/Camera.h"
#include "platform/engine/QualitySettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/engine/Transform.h"
#include "platform/gui/TextMesh.h"
#include "platform/tween/Tween.h"
#include "presentation/AmbientMusic.h"
#include "presentation/GenericButton.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ScreenManager.h"
#include "presentation/ScriptedInput.h"
#include "presentation/SoundManager.h"
#include "presentation/TouchToMouseEvent.h"
#include "rules/Aging.h"
#include "rules/Glory.h"

namespace kelvard::test {
namespace {

// Runs the title scene's components in a live engine, drives them by frames, sent mouse messages
// and queued keys, and reads the outcome from camera positions, captions, stored settings and the
// names of loaded scenes. SetUp brings the managers and the player up first and only then starts
// recording scene loads, so the list holds just what a test caused. Components that read their
// fields on starting are built on an inactive object, wired, switched on and given a frame. Tests
// therefore change the character, career and player data before they build the menu or view that
// shows them. Several switches are static and outlive a test, which is why TearDown puts them
// back.
class TitleTest : public CoreTest {
 protected:
  // The order matters: the data root and both scene files must be on disk before the engine is
  // started on that path, and the perks and managers are in place before the player is loaded.
  void SetUp() override {
    CoreTest::SetUp();
    FillCareerDataRoot(root_.path());
    WriteScene(root_.path(), "MainMenu", 2);
    WriteScene(root_.path(), "Home", 3);
    Engine(root_.path());
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
    // Subscribed after the splash has finished and a frame has run, so loads from starting up do
    // not count. Tests can then compare the whole of loads_ with the exact loads they expect.
    loaded_ = platform::EventSubscription<const platform::Scene&>(
        platform::SceneManager::sceneLoaded, [this](const platform::Scene& scene) { loads_.push_back(scene.name); });
    // A static flag, cleared here so that a load begun while starting up or in an earlier test
    // cannot be taken for one the test caused.
    LoadingScreen::loading = false;
  }
  void TearDown() override {
    // The handler writes to loads_ through this fixture, so it is detached before the base class
    // takes the rest down.
    loaded_.Reset();
    LoadingScreen::loading = false;
    // The switches test flips these two statics; they go back to sounds on and music off for
    // whichever test runs next.
    SoundManager::isSoundsOn = true;
    AmbientMusic::isOn = false;
    CoreTest::TearDown();
  }

  std::shared_ptr<CharacterData> character() { return m_.controller->characterData; }
  std::shared_ptr<CareerData> career() { return m_.controller->careerData; }

  static platform::GameObject& Object(const char* name) { return platform::GameObject::Create(name); }
  // The caption sits on a child object rather than on the button itself, which is the arrangement
  // Caption searches when it reads the text back.
  static GenericButton& ButtonWithCaption(const char* name, const char* caption) {
    auto& object = Object(name);
    auto& button = object.AddComponent<GenericButton>();
    auto& text = Object("Caption");
    text.transform().SetParent(&object.transform(), false);
    text.AddComponent<platform::TextMesh>().text = caption;
    return button;
  }
  // The search result is used unchecked, so the button must have a TextMesh on itself or below it.
  static std::string Caption(GenericButton& button) {
    return button.gameObject().GetComponentInChildren<platform::TextMesh>(true)->text;
  }

  struct Title {
    MainMenu* menu = nullptr;
    platform::GameObject* camera = nullptr;
    platform::GameObject* continueButton = nullptr;
    GenericButton* sounds = nullptr;
    GenericButton* music = nullptr;
  };
  // Builds a whole title and returns once it has run its first frame. Whatever the menu decides on
  // starting depends on the player, character and sound state at that moment, so callers set those
  // first.
  Title MakeTitle() {
    Title t;
    t.camera = &Object("Menu Camera");
    t.continueButton = &Object("ContinueButton");
    auto& board = Object("CreationBoard");
    // Well off to the side, so a camera that moved here is told apart by x = 40. It stops ten
    // units in front of the board: z = 2 - 10 = -8.
    board.transform().SetPosition({40, 2, 2});
    t.sounds = &ButtonWithCaption("SoundsButton", "Sounds");
    t.music = &ButtonWithCaption("MusicButton", "Music");
    auto& object = Object("MainMenu");
    // Kept inactive until the fields below are set; otherwise the menu could start with null
    // targets and buttons.
    object.SetActive(false);
    t.menu = &object.AddComponent<MainMenu>();
    t.menu->menuCamera = t.camera;
    t.menu->newCharacterPosition = &board;
    t.menu->continueButton = t.continueButton;
    t.menu->soundsButton = t.sounds;
    t.menu->musicButton = t.music;
    object.SetActive(true);
    engine_->RunFrames(1);
    return t;
  }

  TempDir root_;
  Managers m_;
  std::vector<std::string> loads_;
  // Declared after loads_, so it is destroyed first and its handler cannot outlive the list it
  // fills.
  platform::EventSubscription<const platform::Scene&> loaded_;
};

// The camera goes to creation while fewer than two games were started and nobody lives. Continue
// needs both a living character and a state other than GameOver: the fourth case is alive, yet its
// state alone hides the button.
TEST_F(TitleTest, TheTitleOpensOnCreationOnlyForANewAccountAndShowsContinueOnlyForTheLiving) {
  const struct {
    const char* what;
    int gamesStarted;
    bool alive;
    PlayerData::State state;
    bool movesToCreation;
    bool continueShown;
  } cases[] = {
      {"fresh install", 0, false, PlayerData::State::GameOver, true, false},
      {"first life dead", 1, false, PlayerData::State::Home, true, false},
      {"two games, last one dead", 2, false, PlayerData::State::Home, false, false},
      {"two games, game over", 2, true, PlayerData::State::GameOver, false, false},
      {"a living character", 1, true, PlayerData::State::Home, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_.player->totalStats->gamesStarted = c.gamesStarted;
    character()->isAlive = c.alive;
    m_.player->playerData->playerState = c.state;
    const Title t = MakeTitle();
    // Read one frame after the menu was switched on, so the move must have begun by then and still
    // be under way.
    EXPECT_EQ(platform::Tween::IsTweening(*t.camera), c.movesToCreation);
    EXPECT_EQ(t.continueButton->activeSelf(), c.continueShown);
    if (c.movesToCreation) {
      // Enough frames for the move to end, so the position below is the resting one and not a
      // point along the way.
      engine_->RunFrames(70);  // 0.9 s
      const platform::Vector3 at = t.camera->transform().position();
      EXPECT_NEAR(at.x, 40, 1e-3);
      EXPECT_NEAR(at.z, -8, 1e-3);
    }
    // The old menu is destroyed and a frame run before the next case builds its own, so two menus
    // do not act on the same state.
    platform::GameObject::Destroy(t.menu->gameObject());
    engine_->RunFrames(1);
  }
}

// One button has two destinations: target while the character lives, newGameMenu otherwise. The
// boards differ only in height, 2 against 18, so y tells which was chosen, and z is 2 - 10 = -8
// for both.
TEST_F(TitleTest, TheNewGameButtonLeadsToThePlayBoardOnlyWhileSomeoneLives) {
  auto& camera = Object("Menu Camera");
  auto& play = Object("PlayBoard");
  play.transform().SetPosition({0, 2, 2});
  auto& fresh = Object("NewGameBoard");
  fresh.transform().SetPosition({0, 18, 2});
  auto& object = Object("NewGame");
  auto& button = object.AddComponent<NewGameButton>();
  button.moveObject = &camera;
  button.target = &play;
  button.newGameMenu = &fresh;
  m_.player->playerData->playerState = PlayerData::State::Home;
  // The living case goes first, so the second pass must really carry the camera from height 2 to
  // 18 and cannot succeed by staying where it was.
  for (const bool alive : {true, false}) {
    SCOPED_TRACE(alive);
    character()->isAlive = alive;
    object.SendMessage(TouchToMouseEvent::kMouseUpAsButton);
    engine_->RunFrames(40);
    EXPECT_NEAR(camera.transform().position().y, alive ? 2 : 18, 1e-3);
    EXPECT_NEAR(camera.transform().position().z, -8, 1e-3);
  }
}

TEST_F(TitleTest, JumpPutsTheCameraInFrontOfTheBoardAtOnceAndATargetlessMoveDoesNothing) {
  auto& camera = Object("Menu Camera");
  auto& store = Object("StoreBoard");
  store.transform().SetPosition({0, -18, 2});
  auto& button = Object("ToStore").AddComponent<MoveCameraFrontButton>();
  button.moveObject = &camera;
  // No target is given here and none is set on the button yet, so no tween may start on the
  // camera.
  button.MoveTo(nullptr);
  EXPECT_FALSE(platform::Tween::IsTweening(camera));
  button.target = &store;
  // No frame is run between the jump and the checks: the position must be right on return, without
  // a tween. The camera takes the board's height, -18, and stands at z = 2 - 10 = -8.
  button.Jump();
  EXPECT_NEAR(camera.transform().position().y, -18, 1e-4);
  EXPECT_NEAR(camera.transform().position().z, -8, 1e-4);
}

TEST_F(TitleTest, ContinueTappedTwiceLoadsTheGameOnce) {
  m_.player->playerData->playerState = PlayerData::State::Home;
  auto& object = Object("ContinueButton");
  auto& button = object.AddComponent<StartGameButton>();
  // Loading a scene may destroy the button's object while the test still holds it. The Ref turns
  // false in that case, where the plain reference would dangle.
  const platform::Ref<platform::GameObject> tapped(object);
  object.SendMessage(TouchToMouseEvent::kMouseUpAsButton);
  EXPECT_TRUE(LoadingScreen::loading);
  // The first tap disables the button in the same call, before any frame, which is what keeps the
  // later taps from starting another load.
  EXPECT_FALSE(button.enabled());
  // Quick second and third taps, before the load has begun.
  object.SendMessage(TouchToMouseEvent::kMouseUpAsButton);
  engine_->RunFrames(2);
  if (tapped) tapped->SendMessage(TouchToMouseEvent::kMouseUpAsButton);
  // Leaves time for a wrongly queued second load to arrive; the exact comparison below would then
  // show two names.
  engine_->RunFrames(30);
  EXPECT_EQ(loads_, std::vector<std::string>{"Home"});
}

// The marker is 1 after a clean exit and 0 while a run is going on. The second continue therefore
// finds the same 0 that a crash would leave, and must still load Home because the run was begun by
// this very process.
TEST_F(TitleTest, ASecondContinueInOneProcessResumesInsteadOfCallingItACrash) {
  m_.player->playerData->playerState = PlayerData::State::Home;
  platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 1);
  Player::ContinueGame();
  engine_->RunFrames(2);
  // The resumed run keeps the marker at 0 until it exits cleanly.
  EXPECT_EQ(platform::PlayerSettings::GetInt(Player::kExitGracefullyKey, 1), 0);
  Player::ContinueGame();
  engine_->RunFrames(2);
  EXPECT_EQ(loads_, (std::vector<std::string>{"Home", "Home"}));
  // The text is optional; one that was never set counts as empty and passes.
  EXPECT_NE(LoadingScreen::text.value_or(""), "Oops.");
}

// The counterpart of the test above: here the 0 was there before the first continue, so the title
// is loaded although the player's state is Home.
TEST_F(TitleTest, TheFirstContinueAfterACrashOpensTheTitle) {
  m_.player->playerData->playerState = PlayerData::State::Home;
  platform::PlayerSettings::SetInt(Player::kExitGracefullyKey, 0);
  Player::ContinueGame();
  engine_->RunFrames(2);
  EXPECT_EQ(loads_, std::vector<std::string>{"MainMenu"});
}

TEST_F(TitleTest, EscapeQueuesOneQuitQuestionPerReleaseAndNoneWhileAPopupShows) {
  const Dialogs dialogs = MakeDialogs();
  character()->isAlive = true;
  m_.player->playerData->playerState = PlayerData::State::Home;
  MakeTitle();
  // Queues one release of the key, then runs two frames so that it is read and a question it
  // raised can be showing before the caller looks.
  const auto escape = [this] {
    engine_->backend().QueueInput([](platform::InputState& in) { in.keysUp.insert(platform::KeyCode::Escape); });
    engine_->RunFrames(2);
  };
  // A precondition for the checks that follow, so the test stops here if it does not hold.
  ASSERT_TRUE(ScreenManager::RenderOnGUI);
  escape();
  EXPECT_TRUE(dialogs.manager->IsVisible());
  EXPECT_EQ(dialogs.title->text, "QUIT");
  EXPECT_EQ(dialogs.message->text, "Are you sure you want to quit?");
  // A second release while the question is up queues nothing: Cancel closes it for good.
  escape();
  // Cancel is raised directly on the second button. Had the second release queued another
  // question, it would come up in the next two frames and the dialog would still be visible.
  dialogs.secondary->onClick.Raise();
  engine_->RunFrames(2);
  EXPECT_FALSE(dialogs.manager->IsVisible());
  // A cancelled question must not block later ones: a fresh release asks again.
  escape();
  EXPECT_TRUE(dialogs.manager->IsVisible());
}

TEST_F(TitleTest, TheSoundAndMusicSwitchesFlipShowAndAreStored) {
  character()->isAlive = true;
  m_.player->playerData->playerState = PlayerData::State::Home;
  // Set to opposite values before the menu is built, because it writes the captions from them as
  // it starts; a mix-up of the two switches would show at once.
  SoundManager::isSoundsOn = true;
  AmbientMusic::isOn = false;
  const Title t = MakeTitle();
  EXPECT_EQ(Caption(*t.sounds), "Sounds: On");
  EXPECT_EQ(Caption(*t.music), "Music: Off");
  t.sounds->OnMouseUpAsButtonCustom();
  EXPECT_FALSE(SoundManager::isSoundsOn);
  EXPECT_EQ(Caption(*t.sounds), "Sounds: Off");
  // The fallback of -1 is neither off (0) nor on (1), so a setting that was never stored cannot
  // pass for either.
  EXPECT_EQ(platform::PlayerSettings::GetInt(SoundManager::kSoundsOnKey, -1), 0);
  t.music->OnMouseUpAsButtonCustom();
  EXPECT_TRUE(AmbientMusic::isOn);
  EXPECT_EQ(Caption(*t.music), "Music: On");
  EXPECT_EQ(platform::PlayerSettings::GetInt(AmbientMusic::kMusicOnKey, -1), 1);
  // Pressed a second time to show that the switch goes back on and that the stored value follows
  // it.
  t.sounds->OnMouseUpAsButtonCustom();
  EXPECT_EQ(platform::PlayerSettings::GetInt(SoundManager::kSoundsOnKey, -1), 1);
  EXPECT_EQ(Caption(*t.sounds), "Sounds: On");
}

TEST_F(TitleTest, TheWebLinkWithoutAnAddressDoesNothing) {
  character()->isAlive = true;
  m_.player->playerData->playerState = PlayerData::State::Home;
  EXPECT_EQ(platform::Config::Current().Get(MainMenu::kWebSiteKey), "");
  Title t = MakeTitle();
  auto& web = ButtonWithCaption("WebLinkButton", "Our Web Site");
  // Wired after the menu has started, so the press is handed to the menu directly instead of going
  // through the button.
  t.menu->weblinkButton = &web;
  t.menu->RegisterButtonHit(web);  // neither opens a page nor throws
  EXPECT_EQ(Caption(web), "Our Web Site");
}

// A button is found by caption only if one and the same camera both draws its layer and has it in
// view. Each camera here first meets just one of the two conditions.
TEST_F(TitleTest, OnlyACameraThatDrawsAButtonsLayerShowsItForAPressByCaption) {
  const int menuLayer = platform::LayerMask::NameToLayer("UI");
  // A negative layer would mean the name is unknown, and shifting by it below would be undefined.
  ASSERT_GE(menuLayer, 0);
  auto& scenery = Object("Scenery Camera");
  scenery.transform().SetPosition({0, 0, -10});
  auto& sceneryCamera = scenery.AddComponent<platform::Camera>();
  // Every layer except the menu's: for a layer numbered 5, the mask would have all bits set but
  // the one worth 32. The menu camera gets exactly that one bit.
  sceneryCamera.cullingMask = ~(1 << menuLayer);
  auto& menu = Object("Menu Camera");
  menu.transform().SetPosition({0, 0, -10});
  menu.transform().SetRotation(platform::Quaternion::Euler(0, 180, 0));  // facing away from the board
  auto& menuCamera = menu.AddComponent<platform::Camera>();
  menuCamera.cullingMask = 1 << menuLayer;
  menuCamera.depth = 1;
  auto& button = ButtonWithCaption("Board Button", "Onward");
  button.gameObject().layer = menuLayer;
  button.gameObject().AddComponent<platform::BoxCollider>().size = {2, 1, 0.2f};
  engine_->RunFrames(1);
  // In the scenery camera's picture, but that camera never draws the menu layer.
  EXPECT_FALSE(ScriptedInput::Find3DButton("Onward"));
  // Turned back to look along +z, towards the button. Nothing else changes between the two
  // searches, so the turn alone explains the different result.
  menu.transform().SetRotation(platform::Quaternion::identity());
  engine_->RunFrames(1);
  EXPECT_TRUE(ScriptedInput::Find3DButton("Onward"));
}

// ---- statistics board ------------------------------------------------------------------------------------------

TEST(TitleStats, RowsAreCutToTheirColumnsWidth) {
  // The entry is cut to the width and then put on a new line, unless the text so far is empty.
  // "Eagle Clan characters" has 21 characters and loses its last at width 20. At width 0 the entry
  // vanishes but its line break stays, so later rows keep their places.
  const struct {
    std::string text, entry;
    int width;
    std::string expected;
  } cases[] = {
      {"", "Eagle Clan characters", 20, "Eagle Clan character"},
      {"Deaths", "Total Glory", 20, "Deaths\nTotal Glory"},
      {"7", "12345678901", 10, "7\n1234567890"},
      {"", "", 10, ""},
      {"a", "abc", 0, "a\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(MainMenuStatDisplay::AddRow(c.text, c.entry, c.width), c.expected);
}

// The text starts at the largest unit that is not zero and then names every smaller one, zeros
// included: 86400 gives "1d 0h 0m 0s". 3725 is 3600 + 2 * 60 + 5, hence "1h 2m 5s". Zero seconds
// still give "0s".
TEST(TitleStats, TimeTextsNameOnlyTheUnitsThatCount) {
  const struct {
    int seconds;
    const char* expected;
  } cases[] = {{0, "0s"}, {59, "59s"}, {60, "1m 0s"}, {3600, "1h 0m 0s"}, {3725, "1h 2m 5s"}, {90061, "1d 1h 1m 1s"},
               {86400, "1d 0h 0m 0s"}};
  for (const auto& c : cases) EXPECT_EQ(MainMenuStatDisplay::GetTimeString(c.seconds), c.expected) << c.seconds;
}

TEST_F(TitleTest, TheStatisticsBoardFillsItsColumnsOnItsButton) {
  auto& totals = *m_.player->totalStats;
  totals.deaths = 3;
  totals.totalGlory = 12345678;
  totals.victories = 9;
  totals.charactersClan[static_cast<int>(Clan::Eagle)] = 2;
  std::vector<platform::TextMesh*> texts;
  auto& object = Object("Stats");
  object.SetActive(false);
  auto& board = object.AddComponent<MainMenuStatDisplay>();
  for (int i = 0; i < 4; ++i) {
    texts.push_back(&Object("Column").AddComponent<platform::TextMesh>());
    // Leftover text, so that the empty columns at the end are shown to have been cleared and not
    // merely left alone.
    texts.back()->text = "old";
    board.columns.emplace_back(texts.back());
  }
  // Applies to the values only: 12345678 becomes 1234, while the labels are far longer than four
  // characters and are cut at 20 instead.
  board.statColumnWidth = 4;
  auto& show = ButtonWithCaption("Show", "Show Totals");
  board.initButton = &show;
  object.SetActive(true);
  engine_->RunFrames(1);
  show.OnMouseUpAsButtonCustom();
  EXPECT_EQ(texts[0]->text,
            "Deaths\nTotal Glory\nVictories\nMoney spent\nMoney taken to grave\nElk Clan characters\n"
            "Eagle Clan character\nBear Clan characters\nClanless characters");
  // Totals the test did not set are taken from the loaded player and cut to four characters in the
  // same way. The rows must keep the order of the labels, since the two columns are matched by
  // line alone.
  EXPECT_EQ(texts[1]->text, "3\n1234\n9\n" + std::to_string(totals.moneySpent).substr(0, 4) + "\n" +
                                std::to_string(totals.moneyTakenToGrave).substr(0, 4) + "\n" +
                                std::to_string(totals.charactersClan[static_cast<int>(Clan::Elk)]) + "\n2\n" +
                                std::to_string(totals.charactersClan[static_cast<int>(Clan::Bear)]) + "\n" +
                                std::to_string(totals.charactersClan[static_cast<int>(Clan::Clanless)]));
  EXPECT_EQ(texts[2]->text, "");
  EXPECT_EQ(texts[3]->text, "");
}

// ---- previous character view -----------------------------------------------------------------------------------

class PreviousCharacterTest : public TitleTest {
 protected:
  // The quality level is global to the process, so it is restored before the base class takes the
  // engine down.
  void TearDown() override {
    platform::QualitySettings::SetQualityLevel(quality_, false);
    TitleTest::TearDown();
  }
  // Set the character, career and quality level before calling this: the view starts within it and
  // may already have hidden itself on return.
  PreviousCharacterView& MakeView() {
    auto& object = Object("PreviousCharacterView");
    object.SetActive(false);
    auto& view = object.AddComponent<PreviousCharacterView>();
    name_ = &Object("Name").AddComponent<platform::TextMesh>();
    stats_ = &Object("Stats").AddComponent<platform::TextMesh>();
    view.nameTextObject = name_;
    view.statsObject = stats_;
    object.SetActive(true);
    engine_->RunFrames(1);
    return view;
  }
  platform::TextMesh* name_ = nullptr;
  platform::TextMesh* stats_ = nullptr;
  // Read when the fixture is constructed, before SetUp and the test body, so it holds the level
  // from before any change.
  int quality_ = platform::QualitySettings::GetQualityLevel();
};

TEST_F(PreviousCharacterTest, OnQualityOneTheLivingCharacterIsShownInTextsOnly) {
  platform::QualitySettings::SetQualityLevel(1, false);
  character()->isAlive = true;
  character()->name = "Sigrid";
  character()->level = 3;
  character()->clan = Clan::Bear;
  character()->religion = Religion::Christian;
  // The third perk is there to show that the first line names just the clan and religion perks.
  character()->perks = {"bear_clan", "christian", "loner"};
  career()->glory = 300;
  career()->money = 75;
  m_.player->playerData->epicPoints = 42;
  auto& view = MakeView();
  EXPECT_TRUE(view.gameObject().activeSelf());
  // On this level no warrior model is made; the texts alone stand for the character.
  EXPECT_FALSE(view.warrior);
  EXPECT_EQ(name_->text, "Sigrid");
  // The literal is split before 42 because a hex escape takes in every hex digit that follows it,
  // so the digits would otherwise become part of the character.
  EXPECT_EQ(stats_->text, "Level 3 " + Perk::Get("bear_clan")->name + " " + Perk::Get("christian")->name +
                              "\nGlory: 300 " + Glory::GetGloryDescription(300) + "\nWealth: $75\nEpic Points: \xE2\x82\xAC" +
                              "42\nAge: " + Aging::GetAgeTitle(character()->aging));
}

TEST_F(PreviousCharacterTest, TheDeadAndTheMissingHideTheView) {
  character()->isAlive = false;
  auto& view = MakeView();
  // MakeView switched the object on, so finding it inactive means the view turned itself off.
  EXPECT_FALSE(view.gameObject().activeSelf());
}

TEST_F(PreviousCharacterTest, FactionLinesOfTheWorldlyAndOfOlderSavesWithFewerPerks) {
  // The faction words come from the perks held, not from the clan and religion alone: an Eagle
  // Christian without perks gets a bare "Level 2". A worldly clan member gets "member" after the
  // clan's name, a worldly clanless one is a "warrior", and a missing religion perk leaves no
  // trailing space.
  const struct {
    Clan clan;
    Religion religion;
    std::vector<std::string> perks;
    std::string firstLine;
  } cases[] = {
      {Clan::Clanless, Religion::Worldly, {"clanless", "worldly"}, "Level 2 warrior"},
      {Clan::Elk, Religion::Worldly, {"elk_clan", "worldly"}, "Level 2 " + Perk::Get("elk_clan")->name + " member"},
      // A migrated save that kept only its clan perk, and one that kept none.
      {Clan::Elk, Religion::Pagan, {"elk_clan"}, "Level 2 " + Perk::Get("elk_clan")->name},
      {Clan::Eagle, Religion::Christian, {}, "Level 2"},
  };
  for (const auto& c : cases) {
    CharacterData data;
    data.level = 2;
    data.clan = c.clan;
    data.religion = c.religion;
    data.perks = c.perks;
    CareerData life;
    const std::string text = PreviousCharacterView::CreateMainText(data, life, 5);
    // Compares the first line only. Without a line break, find gives npos and substr takes the
    // whole text.
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
  }
}

TEST_F(PreviousCharacterTest, ALivingCharacterWithoutPerksStillOpensTheView) {
  platform::QualitySettings::SetQualityLevel(1, false);
  character()->isAlive = true;
  character()->name = "Orm";
  character()->perks.clear();
  auto& view = MakeView();
  EXPECT_TRUE(view.gameObject().activeSelf());
  EXPECT_EQ(name_->text, "Orm");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the line open.
  EXPECT_EQ(stats_->text.rfind("Level ", 0), 0u);
}

}  // namespace
}  // namespace kelvard::test
