/*
 * Checks the pause menu in a running engine: when it opens and closes, which controls it shows,
 * what its switches store and how the support mail is put together. Most menu tests pause through
 * the Game or an Escape key, run some frames so the menu can react, and then read whether it is
 * shown, which texts are visible and whether the drawing lock, ScreenManager::RenderOnGUI, is
 * free. The pause flag, the lock, the sound switches and the loading flag are static and would
 * carry over from test to test. The tests of the mail text call static functions of the menu and
 * need no scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/Combat.h"
#include "core/Game.h"
#include "core/Player.h"
#include "online/SocialManager.h"
#include "menus/PauseMenu.h"
#include "online/Authenticator.h"
#include "online/IAuthenticationProvider.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputSteps.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GuiQuery.h"
#include "platform/gui/UiQuery.h"
#include "platform/os/Config.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/AmbientMusic.h"
#include "presentation/LoadingScreen.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/PresentationTestSupport.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"

namespace kelvard::test {
namespace {

using platform::GameObject;
using platform::KeyCode;

// A screen that closes on Escape and hands the game back to play in that frame.
class ClosesOnEscape : public platform::Component {
 public:
  void Update() override {
    // The key counts in the frame of its release, and the state turns to Play in that same frame,
    // so a menu updated later in the frame already finds the game in play.
    if (platform::Input::GetKeyUp(KeyCode::Escape)) Game::Instance()->SetState(Gamestate::Play);
  }
};

// A screen that holds the drawing lock while it is open and lets go of it on
// Escape, in its Update or its LateUpdate, as the news panel does.
class LetsGoOnEscape : public platform::Component {
 public:
  // Set right after the component is added and before the next frame runs, so that exactly one of
  // the two steps answers the key.
  bool inLateUpdate = false;
  void Awake() override { ScreenManager::RenderOnGUI = false; }
  void Update() override {
    if (!inLateUpdate) LetGoOnEscape();
  }
  void LateUpdate() override {
    if (inLateUpdate) LetGoOnEscape();
  }

 private:
  void LetGoOnEscape() {
    // The lock is taken once, in Awake, so after the first Escape this screen no longer holds the
    // menu back.
    if (platform::Input::GetKeyUp(KeyCode::Escape)) ScreenManager::RenderOnGUI = true;
  }
};

// The shipped pause menu with the popups and the spinner it minds, in a
// plain scene with a game manager whose state the test sets.
class PauseMenuTest : public PresentationTest {
 protected:
  PauseMenuTest() {
    platform::SceneManager::LoadScene("Empty");
    // A frame runs between the load and the first new object, so what the fixture makes comes
    // after the scene change.
    Frames(1);
    GameObject& manager = GameObject::Create("GameManager");
    game = &manager.AddComponent<Game>();
    // Under the game manager, as the shipped one holds them: they outlive scene loads.
    for (const char* path : {"UI/ModalDialog", "UI/LoadingSpinner", "UI/PauseMenu"}) {
      GameObject* o = GameObject::Instantiate(path);
      // A path that gives no object is passed over and menu may stay null, which is why the tests
      // that use it begin by checking the pointer.
      if (!o) continue;
      o->transform().SetParent(&manager.transform(), false);
      if (auto* found = o->GetComponent<PauseMenu>()) menu = found;
    }
    // Play is the state in which Escape may pause; tests that need another one set it themselves.
    game->SetState(Gamestate::Play);
    Frames(2);
  }
  ~PauseMenuTest() override {
    // These values are static and outlive the fixture. A test that ends paused, with a load
    // running or with sounds switched off would otherwise change what the next one sees.
    Game::SetIsPaused(false);
    game->SetState(Gamestate::Undefined);
    LoadingScreen::loading = false;
    LoadingScreen::text.reset();
    SoundManager::isSoundsOn = true;
    AmbientMusic::isOn = false;
  }

  void Escape() {
    platform::InputSteps::Key(engine.engine(), KeyCode::Escape);
    // Gives the key three frames to take effect, so callers can check the outcome at once.
    Frames(3);
  }
  // Also false when no menu was found, so EXPECT_FALSE(Open()) proves something only after the
  // test has checked the pointer.
  bool Open() const { return menu && menu->IsShown(); }
  static bool Shows(const std::string& text) { return platform::GuiQuery::IsTextVisible(text); }
  static bool Press(const std::string& caption) { return platform::ui::PressButton(caption); }

  Game* game = nullptr;
  PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, StartsHiddenAndOpensExactlyWhileTheGameIsPaused) {
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(PauseMenu::Instance(), menu);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(ScreenManager::RenderOnGUI);

  platform::Trace::SetEnabled(true);
  // The trace and the capture both start before the pause, so that the "on" and the "off" line
  // land in the same text.
  testing::internal::CaptureStdout();
  Game::SetIsPaused(true);
  Frames(1);
  EXPECT_TRUE(Open());
  EXPECT_FALSE(ScreenManager::RenderOnGUI);
  EXPECT_EQ(platform::Time::timeScale, 0.0f);
  // The game-services boards too: this device's platform has them.
  for (const char* caption :
       {"Sounds", "Music", "Combat info", "Resume", "Title Menu", "Contact", "Achievements", "Leaderboards"}) {
    EXPECT_TRUE(Shows(caption)) << caption;
  }
  // Hidden: the replay switch and the account widgets.
  for (const char* caption : {"Replays", "Sign in", "Sign out", "Sync"}) {
    // Shows looks at visible text, so a control that exists but is hidden counts as absent here.
    EXPECT_FALSE(Shows(caption)) << caption;
  }

  // A mouse has no back key: the menu's own button resumes.
  ASSERT_TRUE(Press("Resume"));
  Frames(1);
  const std::string out = testing::internal::GetCapturedStdout();
  platform::Trace::SetEnabled(false);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Game::IsPaused());
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
  EXPECT_EQ(platform::Time::timeScale, 1.0f);
  EXPECT_NE(out.find("pause: on\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pause: off\n"), std::string::npos) << out;
  // Compares the first place of each line. A missing "off" would give npos, the largest value, and
  // pass here, so both lines are looked for on their own first.
  EXPECT_LT(out.find("pause: on"), out.find("pause: off"));
}

TEST_F(PauseMenuTest, EscapeOpensThenClosesInPlay) {
  ASSERT_NE(menu, nullptr);
  Escape();
  EXPECT_TRUE(Open());
  EXPECT_TRUE(Game::IsPaused());
  Escape();
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Game::IsPaused());
  // The menu takes the drawing lock when it opens; if closing did not give it back, the rest of
  // the GUI would stay undrawn and the next Escape would be refused.
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
}

TEST_F(PauseMenuTest, EscapeDoesNothingOutsidePlayOrUnderAnotherScreen) {
  ASSERT_NE(menu, nullptr);
  // Each row puts one thing in the way of Escape and then takes it away, so the rows do not lean
  // on one another.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
  };
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  ASSERT_NE(dialogs, nullptr);
  const Case cases[] = {
      {"fight intro", [&] { game->SetState(Gamestate::Intro); }, [&] { game->SetState(Gamestate::Play); }},
      {"sheet open", [&] { game->SetState(Gamestate::Uninteractive); }, [&] { game->SetState(Gamestate::Play); }},
      {"fight over", [&] { game->SetState(Gamestate::Over); }, [&] { game->SetState(Gamestate::Play); }},
      {"drawing lock held", [] { ScreenManager::RenderOnGUI = false; }, [] { ScreenManager::RenderOnGUI = true; }},
      {"popup up",
       [&] {
         dialogs->ShowPopup("Hold on", "A word first.", "OK", {});
         // The popup gets a frame to come up before the key is sent.
         Frames(1);
       },
       [&] {
         dialogs->Close();
         Frames(1);
       }},
      {"spinner", [] { LoadingSpinner::Instance()->Show("Loading"); }, [] { LoadingSpinner::Instance()->Hide(); }},
  };
  for (const Case& c : cases) {
    c.arrange();
    Escape();
    EXPECT_FALSE(Open()) << c.name;
    // Checked apart from Open, since a game paused behind a closed menu would leave the player
    // with time stopped and no Resume button.
    EXPECT_FALSE(Game::IsPaused()) << c.name;
    c.undo();
    // Lets the undone screen or state settle, so the next row begins in play with nothing open.
    Frames(2);
  }
  // Nothing stuck: Escape works again.
  Escape();
  EXPECT_TRUE(Open());
}

TEST_F(PauseMenuTest, TheEscapeThatClosesAnotherScreenDoesNotAlsoPauseWhateverItsTurn) {
  ASSERT_NE(menu, nullptr);
  // Letting go in Update or in LateUpdate frees the lock at different points of the frame. In
  // neither case may the same key press then count as a request to pause.
  for (const bool inLateUpdate : {false, true}) {
    SCOPED_TRACE(inLateUpdate ? "LateUpdate" : "Update");
    GameObject& screen = GameObject::Create("Screen");
    screen.AddComponent<LetsGoOnEscape>().inLateUpdate = inLateUpdate;
    // The lock is held for whole frames before the key comes, so the menu has had the chance to
    // see it taken.
    Frames(2);
    Escape();
    EXPECT_TRUE(ScreenManager::RenderOnGUI) << "the screen closed";
    EXPECT_FALSE(Game::IsPaused());
    Escape();
    EXPECT_TRUE(Game::IsPaused()) << "the next Escape pauses";
    Escape();
    // The second round must begin in play with the menu closed, or its first Escape would test
    // something else; hence the fatal check.
    ASSERT_FALSE(Game::IsPaused());
    // A screen left from the first round would still free the lock in its Update and spoil the
    // LateUpdate round.
    GameObject::Destroy(screen);
    Frames(1);
  }
}

TEST_F(PauseMenuTest, EscapeWhileAPopupIsOverTheOpenMenuLeavesItOpen) {
  ASSERT_NE(menu, nullptr);
  Game::SetIsPaused(true);
  Frames(1);
  ASSERT_TRUE(Press("Contact"));
  Frames(2);
  ASSERT_TRUE(Shows("Contacting the developer"));
  // This key may close neither of the two: the menu has to stay open, and the popup has to stay up
  // as well, or the press on "Maybe later" below would fail.
  Escape();
  EXPECT_TRUE(Open());
  EXPECT_TRUE(Game::IsPaused());
  // "Maybe later" closes the popup only; then Escape resumes.
  ASSERT_TRUE(Press("Maybe later"));
  Frames(2);
  EXPECT_TRUE(Open());
  Escape();
  EXPECT_FALSE(Open());
}

TEST_F(PauseMenuTest, TheEscapeThatEndsAnotherScreenDoesNotAlsoPause) {
  ASSERT_NE(menu, nullptr);
  // The other screen is open in a state where Escape does not pause. Its Update then sets Play in
  // the frame of the key, so a menu that looked only at the current state could take the same
  // Escape for its own.
  game->SetState(Gamestate::Uninteractive);
  GameObject::Create("Screen").AddComponent<ClosesOnEscape>();
  Frames(1);
  Escape();
  // Proves that the key reached the other screen; without that, the two checks below would pass
  // for no reason.
  ASSERT_EQ(game->State(), Gamestate::Play);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Game::IsPaused());
}

TEST_F(PauseMenuTest, PausingInTheTitleOrLoaderSceneShowsNothing) {
  ASSERT_NE(menu, nullptr);
  for (const char* scene : {"MainMenu", "GameLoader"}) {
    platform::SceneManager::LoadScene(scene);
    Frames(1);
    // The handler is called directly, so the game's own pause flag stays untouched between the two
    // scenes.
    menu->Game_OnPauseGame(true);
    EXPECT_FALSE(Open()) << scene;
    EXPECT_TRUE(ScreenManager::RenderOnGUI) << scene;
  }
}

TEST_F(PauseMenuTest, SwitchesShowTheValuesAndStoreThem) {
  ASSERT_NE(menu, nullptr);
  SoundManager::isSoundsOn = true;
  AmbientMusic::isOn = false;
  platform::PlayerSettings::SetInt(PauseMenu::kReplaysKey, 1);
  Game::SetIsPaused(true);
  Frames(1);
  EXPECT_TRUE(menu->soundsToggle->isOn());
  EXPECT_FALSE(menu->musicToggle->isOn());
  // The hidden replay switch still takes up the stored value, here the 1 written above, although
  // its object is inactive.
  EXPECT_TRUE(menu->replaysToggle->isOn());
  EXPECT_FALSE(menu->replaysToggle->gameObject().activeSelf());
  // Showing the values wrote nothing.
  EXPECT_FALSE(platform::PlayerSettings::HasKey(SoundManager::kSoundsOnKey));

  // Sounds starts on and Music off, so one press of each covers switching off and switching on.
  ASSERT_TRUE(Press("Sounds"));
  ASSERT_TRUE(Press("Music"));
  EXPECT_FALSE(SoundManager::isSoundsOn);
  EXPECT_TRUE(AmbientMusic::isOn);
  // The default of -1 tells a missing key from a stored 0, so reading 0 proves that the press
  // wrote it.
  EXPECT_EQ(platform::PlayerSettings::GetInt(SoundManager::kSoundsOnKey, -1), 0);
  EXPECT_EQ(platform::PlayerSettings::GetInt(AmbientMusic::kMusicOnKey, -1), 1);
  ASSERT_TRUE(Press("Sounds"));
  EXPECT_TRUE(SoundManager::isSoundsOn);
  EXPECT_EQ(platform::PlayerSettings::GetInt(SoundManager::kSoundsOnKey, -1), 1);

  // This switch is hidden and cannot be pressed, so its handler is called directly and has to
  // replace the stored 1 with 0.
  menu->ReplaysOn(false);
  EXPECT_EQ(platform::PlayerSettings::GetInt(PauseMenu::kReplaysKey, -1), 0);
}

TEST_F(PauseMenuTest, TheVersionLineNamesTheBuildTypeOutsideARelease) {
  using Type = GameVersion::VersionType;
  EXPECT_EQ(PauseMenu::VersionLine("1.5.0", Type::Release), "Kelvard v1.5.0");
  EXPECT_EQ(PauseMenu::VersionLine("1.5.0", Type::Beta), "Kelvard v1.5.0 Beta");
  EXPECT_EQ(PauseMenu::VersionLine("2.0.1", Type::Development), "Kelvard v2.0.1 Development");
  ASSERT_NE(menu, nullptr);
  Game::SetIsPaused(true);
  Frames(1);
  // Without arguments VersionLine describes the running build, so this holds whichever build type
  // runs the test.
  EXPECT_EQ(menu->versionText->text, PauseMenu::VersionLine());
  EXPECT_TRUE(Shows(PauseMenu::VersionLine()));
}

TEST_F(PauseMenuTest, ADeviceWithoutGameServicesShowsNoBoardsOfThem) {
  ASSERT_NE(menu, nullptr);
  const auto platformOfDevice = SocialManager::ActiveSocialInterface();
  SocialManager::SetActiveSocialInterface(SocialManager::SocialInterface::None);
  // Switched off and on again so that the menu can take up the changed interface before it opens.
  menu->gameObject().SetActive(false);
  menu->gameObject().SetActive(true);
  Game::SetIsPaused(true);
  Frames(1);
  EXPECT_TRUE(Open());
  EXPECT_TRUE(Shows("Resume"));
  EXPECT_FALSE(Shows("Achievements"));
  EXPECT_FALSE(Shows("Leaderboards"));
  // The interface is static and has to go back to the device's own. The checks above do not stop
  // the test when they fail, so this line is still reached.
  SocialManager::SetActiveSocialInterface(platformOfDevice);
}

TEST_F(PauseMenuTest, TheTitleButtonWaitsForTheFightToEnd) {
  ASSERT_NE(menu, nullptr);
  // A fight controller that is never set up: the menu only asks whether one is there.
  GameObject& holder = GameObject::Create("Fight");
  holder.AddComponent<Combat>();
  ASSERT_NE(Combat::Instance(), nullptr);
  menu->Show();
  // The way to the title is barred three times during a fight: the button cannot be used, a press
  // on it is not taken, and the method itself refuses a direct call, leaving the menu open and no
  // load begun.
  EXPECT_FALSE(menu->titleMenuButton->interactable);
  EXPECT_FALSE(Press("Title Menu"));
  menu->ReturnToTitleMenu();
  EXPECT_FALSE(LoadingScreen::loading);
  EXPECT_TRUE(Open());
  menu->Hide();

  // Making the holder inactive clears Combat::Instance, and that is what frees the title button.
  holder.SetActive(false);
  ASSERT_EQ(Combat::Instance(), nullptr);
  Game::SetIsPaused(true);
  Frames(1);
  EXPECT_TRUE(menu->titleMenuButton->interactable);
  // The title sends a run without a player on to the splash scene, so the load itself is what counts.
  std::vector<std::string> loaded;
  // The list of names is declared before the subscription that writes to it, so it outlives it.
  platform::EventSubscription<const platform::Scene&> loads(
      platform::SceneManager::sceneLoaded, [&](const platform::Scene& scene) { loaded.push_back(scene.name); });
  ASSERT_TRUE(Press("Title Menu"));
  // The menu closes, the game runs on and the loading screen is up as soon as the press returns;
  // the scene itself follows within the next two frames.
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Game::IsPaused());
  EXPECT_TRUE(LoadingScreen::loading);
  EXPECT_EQ(LoadingScreen::text, std::optional<std::string>("Title Menu"));
  Frames(2);
  ASSERT_FALSE(loaded.empty());
  // Other scenes may load after it, so only the first name is compared.
  EXPECT_EQ(loaded.front(), "MainMenu");
}

TEST_F(PauseMenuTest, DeveloperControlsOnlyDuringAFightInDebugBuilds) {
  ASSERT_NE(menu, nullptr);
  menu->Show();
  // Without a fight these controls are hidden in any build, debug or not.
  EXPECT_FALSE(menu->aiCheatToggle->gameObject().activeSelf());
  EXPECT_FALSE(menu->winFightButton->gameObject().activeSelf());
  menu->Hide();
  GameObject& holder = GameObject::Create("Fight");
  holder.AddComponent<Combat>();
  for (Gamestate state : {Gamestate::Intro, Gamestate::Play, Gamestate::Over}) {
    // The fight's own static state is set by hand, as this controller never runs a fight; the
    // Game's state stays as it was.
    Combat::state = state;
    menu->Show();
    // In a debug build this gives true for Intro and Play and false for Over; in any other build
    // it is false for all three.
    const bool shown = platform::Debug::isDebugBuild() && state != Gamestate::Over;
    EXPECT_EQ(menu->aiCheatToggle->gameObject().activeSelf(), shown) << ToString(state);
    EXPECT_EQ(menu->winFightButton->gameObject().activeSelf(), shown) << ToString(state);
    menu->Hide();
  }
  // The state is static and would otherwise stay at Over, the last value of the loop.
  Combat::state = Gamestate::Uninteractive;
}

TEST_F(PauseMenuTest, ContactOffersTheChatTheMailAndLater) {
  ASSERT_NE(menu, nullptr);
  // The label breaks in front of the "@"; a text without one stays whole.
  EXPECT_EQ(PauseMenu::MailButtonLabel("support@kelvard.invalid"), "support\n@kelvard.invalid");
  EXPECT_EQ(PauseMenu::MailButtonLabel("nobody"), "nobody");
  Game::SetIsPaused(true);
  Frames(1);
  ASSERT_TRUE(Press("Contact"));
  Frames(2);
  EXPECT_TRUE(Shows("Contacting the developer"));
  EXPECT_TRUE(Shows("Discord"));
  EXPECT_TRUE(Shows("Maybe later"));
  std::string opened;
  // The opener keeps the link in a local string and reports success, so the test can read what
  // would have been opened.
  platform::Application::SetUrlOpener([&opened](const std::string& url) {
    opened = url;
    return true;
  });
  // The caption is built from the configured address by the menu's own function, so this goes on
  // working when the address changes.
  ASSERT_TRUE(Press(PauseMenu::MailButtonLabel(platform::Config::Current().Get("supportMail"))));
  platform::Application::SetUrlOpener({});
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // link begins with "mailto:".
  EXPECT_EQ(opened.rfind("mailto:", 0), 0u) << opened;
  EXPECT_NE(opened.find("?subject=Message%20from%20Kelvard%20player&body=My%20device%3A%20"), std::string::npos)
      << opened;
}

// ---- the support mail ----------------------------------------------------------------------------------------

struct MailCase {
  const char* name;
  // The rows fill this by position: device, system, user name, account lines, save id.
  PauseMenu::MailFacts facts;
  const char* body;
};

TEST(PauseMenuMail, TheBodyListsOnlyWhatIsKnown) {
  // An empty user name leaves out its line. The save id needs an account line: row three has an id
  // but no account and drops it, while row four lists two accounts and ends with "Save id:
  // eu:123". Each body closes with an empty line.
  const MailCase cases[] = {
      {"nobody signed in", {"Tablet 7", "Linux", "", {}, ""}, "My device: Tablet 7 OS: Linux\n\n"},
      {"a user name", {"PC", "Linux", "Eirik", {}, ""}, "My device: PC OS: Linux\nUsername: Eirik\n\n"},
      {"a save id without a signed-in account", {"PC", "Linux", "", {}, "eu:123"}, "My device: PC OS: Linux\n\n"},
      {"accounts and the save id",
       {"PC", "Linux", "Eirik", {"eirik@example.test", "Social (unverified)"}, "eu:123"},
       "My device: PC OS: Linux\nUsername: Eirik\neirik@example.test\nSocial (unverified)\nSave id: eu:123\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(PauseMenu::MailBody(c.facts), c.body) << c.name;
}

TEST(PauseMenuMail, NoNameOrDeviceTextCanAddFieldsOrRecipients) {
  // Device, system and user name each carry characters that could start a new field in a link.
  PauseMenu::MailFacts facts{"Phone&cc=evil@example.test", "Linux?bcc=x@y", "Ulf&to=z@example.test", {}, ""};
  const std::string link = PauseMenu::MailLink("support@kelvard.invalid", facts);
  // A line break in the body goes out as %0D%0A, and special characters inside the values are
  // percent-encoded: "Phone&cc=" becomes "Phone%26cc%3D". The "@" of the recipient stays plain,
  // while one inside the body becomes %40.
  EXPECT_EQ(link,
            "mailto:support@kelvard.invalid?subject=Message%20from%20Kelvard%20player"
            "&body=My%20device%3A%20Phone%26cc%3Devil%40example.test%20OS%3A%20Linux%3Fbcc%3Dx%40y"
            "%0D%0AUsername%3A%20Ulf%26to%3Dz%40example.test%0D%0A%0D%0A");
  // One "?" and one "&": the subject and the body are the only fields.
  EXPECT_EQ(std::count(link.begin(), link.end(), '?'), 1);
  EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1);
  EXPECT_EQ(link.find(' '), std::string::npos);
}

// A signed-in account as the registry lists it.
class FakeProvider : public Varnel::Authentication::IAuthenticationProvider {
 public:
  FakeProvider(std::string text, bool verified) : text_(std::move(text)), verified_(verified) {}
  // Fixed to true, so adding the provider to the registry is enough to make it count as signed in.
  bool HasLoggedIn() const override { return true; }
  std::string CognitoToken() const override { return {}; }
  bool IsVerified() const override { return verified_; }
  std::string ProviderName() const override { return "fake"; }
  Varnel::Authentication::Provider ProviderType() const override { return Varnel::Authentication::Provider::None; }
  // The callbacks handed to this and the calls below are dropped without being run.
  void CognitoTokenAcquiredHandler(Varnel::Authentication::CognitoTokenAcquiredDelegate) override {}
  void DeAuthorizedHandler(Varnel::Authentication::DeAuthorized) override {}
  std::string LoggedInUIText() const override { return text_; }
  void SignOut() override {}
  void ResendVerificationEmail(Varnel::Authentication::ResendVerificationEmailCallback) override {}
  void LoginSilent(bool, bool, Varnel::Authentication::LoginSuccessCallback,
                   Varnel::Authentication::LoginErrorCallback) override {}

 private:
  std::string text_;
  bool verified_;
};

TEST(PauseMenuMail, SignedInAccountsAreNamedWithTheirVerification) {
  namespace Auth = Varnel::Authentication;
  // The registry is static, so it is emptied first to make the check for no accounts hold whatever
  // ran before.
  Auth::Authenticator::Reset();
  EXPECT_TRUE(PauseMenu::CurrentMailFacts().providerLines.empty());
  Auth::Authenticator::AddProvider(std::make_shared<FakeProvider>("Signed in as eirik", true));
  Auth::Authenticator::AddProvider(std::make_shared<FakeProvider>("Signed in as ulf", false));
  const auto facts = PauseMenu::CurrentMailFacts();
  // The facts hold their own copy of the lines, so the registry can be emptied before the checks,
  // and a failing check leaves no fake account behind.
  Auth::Authenticator::Reset();
  // The lines keep the order in which the providers were added, and only the unverified one gets
  // the extra words.
  EXPECT_EQ(facts.providerLines, (std::vector<std::string>{"Signed in as eirik", "Signed in as ulf (unverified)"}));
  EXPECT_EQ(facts.deviceModel, platform::SystemInfo::deviceModel());
}

}  // namespace
}  // namespace kelvard::test
