/*
 * Runs the developer tools and two small sound components inside a headless engine and checks what
 * they leave behind. A test either loads the DevTools scene or builds its own objects, advances
 * frames, and then reads public fields, captured stdout, stored settings or a recording device.
 * Screen captures, tracing, the effects switch and the audio device are global state, so the
 * fixture's destructor puts them back for the next test. Time moves in whole frames, 60 to a
 * second, which lets the checks count frames exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresentationTestSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/engine/Transform.h"
#include "platform/gui/GuiQuery.h"
#include "platform/gui/Text.h"
#include "platform/os/Config.h"
#include "platform/physics/BoxCollider.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/AnimTester.h"
#include "presentation/DebugHelper.h"
#include "presentation/DebugStartAdventure.h"
#include "presentation/FootStep.h"
#include "presentation/FrameRateLogger.h"
#include "presentation/KillScene.h"
#include "presentation/MessageTest.h"
#include "presentation/OverlayMessageManager.h"
#include "presentation/ScreenshotUtility.h"
#include "presentation/SettingsWiper.h"
#include "presentation/SoundManager.h"
#include "presentation/SoundToggler.h"

using namespace platform;

namespace kelvard {
namespace {

class DeveloperToolsTest : public test::PresentationTest {
 protected:
  // The capture handler holds this fixture's address, and the audio device may be a recorder local
  // to a test body that has already ended. Both have to be uninstalled here, before the base
  // fixture's destructor runs.
  ~DeveloperToolsTest() override {
    ScreenCapture::SetHandler({});
    Trace::SetEnabled(false);
    SoundManager::isSoundsOn = true;
    AudioDevice::Install(nullptr);
  }
  // The desktop's capture, as a list of what was asked for.
  void RecordCaptures() {
    // Each call is appended to the list and reported as done. The lambda writes to a member, so it
    // must not outlive the fixture.
    ScreenCapture::SetHandler([this](const std::string& path, int superSize) {
      captures.emplace_back(path, superSize);
      return true;
    });
  }
  std::vector<std::pair<std::string, int>> captures;

  // Adding half rounds to the nearest frame, so a product such as 185.99 becomes 186 instead of
  // being cut to 185. It holds for lengths of zero or more.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
  void ReleaseKey(KeyCode key) {
    // The release is queued on the backend and not applied directly, so the frame that follows is
    // needed for components to see it.
    engine.backend().QueueInput([key](InputState& in) { in.keysUp.insert(key); });
    Frames(1);
  }
};

TEST_F(DeveloperToolsTest, ThreeMsgPressesInTheDevToolsSceneGiveThreeTestBannersOneAfterAnother) {
  GameObject& manager = GameObject::Create("GameManager");
  // LoadScene would otherwise take the manager with the old scene and leave the banners reference
  // dangling.
  GameObject::DontDestroyOnLoad(manager);
  auto& banners = manager.AddComponent<OverlayMessageManager>();
  SceneManager::LoadScene("DevTools");
  Frames(2);
  ASSERT_EQ(SceneManager::GetActiveScene().name, "DevTools");

  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) engine.Press(MessageTest::kCaption);
  EXPECT_EQ(banners.messages().size(), 3u);
  // The first banner's start is taken as the current frame. Later starts are read from the queue:
  // when it shrinks from 3 to 2 the second banner begins, from 2 to 1 the third. The last drop, to
  // 0, starts nothing and is not recorded, so three entries are expected.
  std::vector<int> shownAt{Time::frameCount};
  size_t waiting = banners.messages().size();
  // Three banners of about 7 s take some 1260 frames. The cap of 1500 leaves room for that and
  // still ends the loop if the queue gets stuck.
  for (int frame = 0; frame < 60 * 25 && waiting > 0; ++frame) {
    Frames(1);
    if (banners.messages().size() < waiting) {
      waiting = banners.messages().size();
      if (waiting > 0) shownAt.push_back(Time::frameCount);
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "banner: Test\nbanner: Test\nbanner: Test\n");
  ASSERT_EQ(shownAt.size(), 3u);
  // Slide-in 1 s, stay 5 s, slide-out about 1 s apart.
  EXPECT_NEAR(shownAt[1] - shownAt[0], 7 * 60, 4);
  // 7 s is 420 frames; the tolerance of 4 absorbs frame rounding at the changes between phases.
  EXPECT_NEAR(shownAt[2] - shownAt[1], 7 * 60, 4);
}

TEST_F(DeveloperToolsTest, TheDevToolsSceneCarriesEveryToolButTheSettingsWiper) {
  SceneManager::LoadScene("DevTools");
  Frames(2);
  EXPECT_NE(GameObject::FindObjectOfType<MessageTest>(true), nullptr);
  EXPECT_NE(GameObject::FindObjectOfType<KillScene>(true), nullptr);
  EXPECT_NE(GameObject::FindObjectOfType<ScreenshotUtility>(true), nullptr);
  EXPECT_NE(GameObject::FindObjectOfType<FrameRateLogger>(true), nullptr);
  // The wiper clears the settings store in its first frame, so having it in this scene would erase
  // the settings of whoever opens it.
  EXPECT_EQ(GameObject::FindObjectOfType<SettingsWiper>(true), nullptr);
  // These two tools depend on the build type, so both outcomes are checked and the test is valid
  // in either build.
  if (Debug::isDebugBuild()) {
    EXPECT_NE(GameObject::FindObjectOfType<DebugHelper>(true), nullptr);
    EXPECT_NE(GameObject::FindObjectOfType<DebugStartAdventure>(true), nullptr);
  } else {
    EXPECT_EQ(GameObject::FindObjectOfType<DebugHelper>(true), nullptr) << "gone outside debug builds";
    EXPECT_EQ(GameObject::FindObjectOfType<DebugStartAdventure>(true), nullptr);
  }
  const AnimTester* tester = GameObject::FindObjectOfType<AnimTester>(true);
  ASSERT_NE(tester, nullptr);
  // The size is asserted first, and then each entry is checked, because a clip that failed to load
  // would still count towards the ten.
  ASSERT_EQ(tester->animations.size(), 10u) << "the figure has ten clips, one per number key";
  for (const auto& clip : tester->animations) EXPECT_TRUE(clip);
}

TEST_F(DeveloperToolsTest, KillSceneClearsTheSceneButKeepsItselfAndTheGameManager) {
  GameObject& manager = GameObject::Create("GameManager");
  GameObject::DontDestroyOnLoad(manager);
  GameObject& a = GameObject::Create("Rock");
  GameObject& b = GameObject::Create("Tree");
  GameObject& leaf = GameObject::Create("Leaf");
  leaf.transform().SetParent(&b.transform());
  GameObject& killer = GameObject::Create("Killer");
  auto& kill = killer.AddComponent<KillScene>();
  Frames(1);
  EXPECT_EQ(KillScene::Instance(), &kill);
  // A Ref turns false once its object is destroyed, so it can be tested after the kill, when the
  // plain references to the rock and the tree are no longer usable.
  const Ref<GameObject> rock(a), tree(b), keep(manager), self(killer);
  const int before = static_cast<int>(GameObject::AllObjects(true).size());
  const int killed = kill.KILLKILLKILL();
  // The frame lets the destruction take effect before the references and the object count are
  // checked.
  Frames(1);
  EXPECT_FALSE(rock);
  EXPECT_FALSE(tree);
  EXPECT_TRUE(keep) << "the persistent game manager stays";
  EXPECT_TRUE(self);
  // A lower bound, because the scene may hold other objects besides the rock and the tree.
  EXPECT_GE(killed, 2);
  // The returned number leaves out children, which go with their parent, hence the extra 1 for the
  // leaf. With only the five objects made here, 5 - 2 - 1 leaves 2: the manager and the killer.
  EXPECT_EQ(static_cast<int>(GameObject::AllObjects(true).size()), before - killed - 1) << "the leaf went with its tree";
}

TEST_F(DeveloperToolsTest, ScreenshotsAreNumberedOnAcrossRestartsInTheScreenshotFolder) {
  Application::SetPersistentDataPath(settingsDir.path().string());
  // An empty config makes Folder fall back to its default, whatever an earlier test had set.
  Config::SetCurrent(Config());
  RecordCaptures();
  GameObject& object = GameObject::Create("Shots");
  auto& shots = object.AddComponent<ScreenshotUtility>();
  shots.fileBaseName = "../../etc/passwd";
  Frames(1);
  EXPECT_EQ(ScreenshotUtility::Folder(), settingsDir.path() / "Screenshots");
  // The slashes and dots of the base name are dropped and its letters kept, so it ends up as one
  // plain file name with the number appended.
  EXPECT_EQ(shots.NextFile(), settingsDir.path() / "Screenshots" / "etcpasswd_0.png")
      << "a base name cannot reach outside the folder";
  shots.fileBaseName = "duel";
  // One shot comes from the key and one from a direct call. Both draw on the same counter, giving
  // numbers 0 and 1 and a stored count of 2.
  ReleaseKey(shots.screenshotKey);
  shots.TakeScreenshot();
  EXPECT_EQ(shots.counter, 2);
  EXPECT_EQ(PlayerSettings::GetInt(ScreenshotUtility::kCountKey), 2);
  ASSERT_EQ(captures.size(), 2u);
  // The second value of the pair is the superSize handed to the capture handler.
  EXPECT_EQ(captures[0], std::make_pair((settingsDir.path() / "Screenshots" / "duel_0.png").string(), 2));
  EXPECT_EQ(std::filesystem::path(captures[1].first).filename(), "duel_1.png");
  EXPECT_TRUE(std::filesystem::is_directory(settingsDir.path() / "Screenshots"));

  // The next run goes on counting.
  GameObject::Destroy(object);
  Frames(1);
  // A new component starts with no memory of the old one, so the 2 in its next file name can only
  // come from the stored count.
  auto& again = GameObject::Create("Shots").AddComponent<ScreenshotUtility>();
  again.fileBaseName = "duel";
  Frames(1);
  EXPECT_EQ(again.NextFile().filename(), "duel_2.png");

  // A capture that is refused (no window to draw) keeps the number for the next one.
  ScreenCapture::SetHandler({});
  again.TakeScreenshot();
  EXPECT_EQ(again.counter, 2);
  RecordCaptures();

  // A relative folder setting is inside the user data folder.
  Config config;
  config.Set(ScreenshotUtility::kFolderSetting, "shots/week1");
  Config::SetCurrent(config);
  EXPECT_EQ(ScreenshotUtility::Folder(), settingsDir.path() / "shots" / "week1");
  // The current config is global, so the folder setting is taken out again.
  Config::SetCurrent(Config());
}

TEST_F(DeveloperToolsTest, RepeatingScreenshotsToggleOnTheKeyAndFollowTheInterval) {
  Application::SetPersistentDataPath(settingsDir.path().string());
  RecordCaptures();
  auto& shots = GameObject::Create("Shots").AddComponent<ScreenshotUtility>();
  // With repeat set, the key no longer takes a single shot but switches the repeating on and off.
  shots.repeat = true;
  shots.repeatInterval = 1.0f;
  Frames(1);
  Seconds(3.0f);
  EXPECT_EQ(shots.counter, 0) << "repeating waits for the key";
  ReleaseKey(shots.screenshotKey);
  EXPECT_TRUE(shots.isRepeating);
  // Shots are due 1, 2 and 3 s after the key; the extra 0.1 s keeps the third off the boundary. A
  // count of 3 also means that no shot is taken at the moment of switching on, since that would
  // make 4.
  Seconds(3.1f);
  EXPECT_EQ(shots.counter, 3);
  ReleaseKey(shots.screenshotKey);
  Seconds(3.0f);
  EXPECT_EQ(shots.counter, 3);
}

TEST_F(DeveloperToolsTest, FrameRateLoggerSamplesSecondsAndResetsWhenDisabled) {
  auto& logger = GameObject::Create("Rate").AddComponent<FrameRateLogger>();
  Seconds(4.0f);
  EXPECT_TRUE(logger.isLogging);
  EXPECT_NEAR(logger.timeCount, 4.0f, 0.05f);
  EXPECT_NEAR(logger.fpsMin, 60.0f, 0.5f) << "the fixed headless step is 60 frames a second";
  EXPECT_NEAR(logger.fpsMax, 60.0f, 0.5f);
  // Disabling discards the measurement: the frame count returns to 0 and both rates to -1, a value
  // that no real rate can have.
  logger.SetEnabled(false);
  EXPECT_FALSE(logger.isLogging);
  EXPECT_EQ(logger.frameCount, 0);
  EXPECT_FLOAT_EQ(logger.fpsMin, -1.0f);
  EXPECT_FLOAT_EQ(logger.fpsMax, -1.0f);
}

TEST_F(DeveloperToolsTest, FrameRateLoggerCountsNothingWhileTimeStandsStill) {
  auto& logger = GameObject::Create("Rate").AddComponent<FrameRateLogger>();
  Seconds(3.0f);
  const int counted = logger.frameCount;
  // Frames go on running at a time scale of 0, but the logger must not count them.
  Time::timeScale = 0.0f;
  Seconds(2.0f);
  EXPECT_EQ(logger.frameCount, counted);
  Time::timeScale = 1.0f;
  // Long enough for a sample to complete after the pause. Had the paused stretch been taken as a
  // sample, the minimum would have dropped to 0.
  Seconds(1.5f);
  EXPECT_GT(logger.fpsMin, 0.0f) << "a second without counted time is skipped, not a zero rate";
}

TEST_F(DeveloperToolsTest, AnimTesterKeyZeroPlaysTheTenthClipOnlyWhenThereAreTen) {
  GameObject& figure = GameObject::Create("Figure");
  auto& player = figure.AddComponent<Animation>();
  auto& tester = figure.AddComponent<AnimTester>();
  const auto clips = AnimationClip::LoadFolder("Animations/Fighter");
  // Stops the test before the iterator arithmetic and the index 9 below could run past the end of
  // the list.
  ASSERT_GE(clips.size(), 10u);
  tester.animations.assign(clips.begin(), clips.begin() + 9);
  Frames(1);
  ReleaseKey(KeyCode::Alpha0);
  EXPECT_FALSE(player.isPlaying()) << "nine clips: key 0 plays nothing";
  // Number keys count from 1 and the list from 0, so key 3 plays index 2. Key 0 stands for number
  // 10, index 9.
  ReleaseKey(KeyCode::Alpha3);
  EXPECT_TRUE(player.IsPlaying(clips[2]->name));
  tester.animSpeed = 500.0f;
  EXPECT_TRUE(tester.PlayNumber(4));
  EXPECT_FLOAT_EQ(tester.animSpeed, AnimTester::kMaxSpeed) << "the speed is clamped and kept";
  EXPECT_FLOAT_EQ(player.GetState(clips[3]->name)->speed, AnimTester::kMaxSpeed);

  // The tenth clip arrives after the tester's first frame, so it is given to the player as well as
  // to the tester's list.
  tester.animations.push_back(clips[9]);
  tester.animSpeed = 1.0f;
  player.AddClip(clips[9]);
  ReleaseKey(KeyCode::Alpha0);
  EXPECT_TRUE(player.IsPlaying(clips[9]->name));
  // Index 4 belongs to number 5. The entry exists but is null, so a range check alone would not be
  // enough.
  tester.animations[4] = nullptr;
  EXPECT_FALSE(tester.PlayNumber(5)) << "an empty entry plays nothing";
}

TEST_F(DeveloperToolsTest, SettingsWiperClearsTheStoreAtItsFirstFrame) {
  PlayerSettings::SetInt("sounds_on", 0);
  PlayerSettings::SetString("anything", "x");
  GameObject::Create("Wiper").AddComponent<SettingsWiper>();
  Frames(1);
  EXPECT_FALSE(PlayerSettings::HasKey("sounds_on"));
  EXPECT_FALSE(PlayerSettings::HasKey("anything"));
}

TEST_F(DeveloperToolsTest, DebugStartAdventureOnlyEmptiesTheFieldWhileNoAdventureCanBeFound) {
  // Has to come before the component is added: once the starter has removed itself, the reference
  // to it would dangle.
  if (!Debug::isDebugBuild()) GTEST_SKIP() << "the starter removes itself outside debug builds";
  GameObject& root = GameObject::Create("Starter");
  GameObject& toggle = GameObject::Create("Toggle");
  GameObject& panel = GameObject::Create("Panel");
  auto& field = GameObject::Create("Field").AddComponent<Text>();
  auto& starter = root.AddComponent<DebugStartAdventure>();
  starter.menuToggle = Ref<GameObject>(toggle);
  starter.menuContents = Ref<GameObject>(panel);
  starter.inputField = Ref<Text>(field);
  // Called by hand after the three references are assigned, so that it runs with them in place.
  starter.Awake();
  Frames(1);
  EXPECT_TRUE(toggle.activeSelf());
  EXPECT_FALSE(panel.activeSelf());
  starter.Toggle();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_FALSE(toggle.activeSelf());
  // Covers letters, a number with a trailing letter, an empty field and a well-formed number. Even
  // 4711 is refused, as no adventure can be found for it, and the field is emptied each time.
  for (const char* typed : {"abc", "12x", "", "4711"}) {
    field.text = typed;
    EXPECT_FALSE(starter.StartAdventure()) << typed;
    EXPECT_EQ(field.text, "") << typed;
  }
  // The panel is still open from Toggle, so this event has to close it as well as bring the toggle
  // back.
  AdventureManager::StateChanged.Raise(AdventureManager::State::Adventure);
  EXPECT_TRUE(toggle.activeSelf());
  EXPECT_FALSE(panel.activeSelf());
  AdventureManager::StateChanged.Raise(AdventureManager::State::Closed);
  EXPECT_FALSE(toggle.activeSelf());
}

TEST_F(DeveloperToolsTest, SoundTogglerStopsAndRestartsItsLoopWithTheEffectsSwitch) {
  RecordingAudioDevice recorder;
  AudioDevice::Install(&recorder);
  GameObject& hearth = GameObject::Create("Hearth");
  auto& source = hearth.AddComponent<AudioSource>();
  source.clip = "ambient_fire_loop";
  source.loop = true;
  hearth.AddComponent<SoundToggler>();
  source.Play();
  Frames(2);
  ASSERT_TRUE(source.isPlaying());
  SoundManager::isSoundsOn = false;
  Frames(1);
  EXPECT_FALSE(source.isPlaying());
  // Several frames pass in each state so that a toggler acting on every frame, not just on a
  // change, would show up as extra plays in the count below.
  Frames(5);
  SoundManager::isSoundsOn = true;
  Frames(1);
  EXPECT_TRUE(source.isPlaying());
  Frames(5);
  EXPECT_EQ(recorder.played().size(), 2u) << "started once, restarted once";
}

TEST_F(DeveloperToolsTest, FootStepsAreAtLeastHalfASecondApart) {
  RecordingAudioDevice recorder;
  AudioDevice::Install(&recorder);
  GameObject& manager = GameObject::Create("GameManager");
  auto& sounds = manager.AddComponent<SoundManager>();
  sounds.step = {"step_1", "step_2", "step_3"};
  // The sound manager plays through this pool, so it needs sources before the first step.
  for (int i = 0; i < 4; ++i) sounds.sourcePool.emplace_back(&GameObject::Create("Source").AddComponent<AudioSource>());
  GameObject& walker = GameObject::Create("Walker");
  auto& feet = walker.AddComponent<FootStep>();
  auto& ground = GameObject::Create("Ground").AddComponent<BoxCollider>();
  Frames(1);
  // The trigger is called directly, so the timing does not depend on any physics contact.
  feet.OnTriggerEnter(ground);
  Seconds(0.3f);
  feet.OnTriggerEnter(ground);
  EXPECT_EQ(recorder.played().size(), 1u) << "0.3 s after the last: no sound";
  Seconds(0.3f);
  // The wait runs from the last step that sounded. The refused one at 0.3 s does not restart it;
  // otherwise this one, only 0.3 s later, would be silent too.
  feet.OnTriggerEnter(ground);
  EXPECT_EQ(recorder.played().size(), 2u) << "0.6 s after the last: a step";
}

}  // namespace
}  // namespace kelvard
