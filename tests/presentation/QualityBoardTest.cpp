// The quality board, the objects that adapt to the level and the brightness
// slider, driven the way a player does it.

#include <gtest/gtest.h>

#include "PresentationTestSupport.h"
#include "core/GameLoader.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Cloth.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Trace.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/gui/Slider.h"
#include "platform/gui/TextMesh.h"
#include "presentation/BrightenessSlider.h"
#include "presentation/ClothPauser.h"
#include "presentation/GenericButton.h"
#include "presentation/PostProcessingController.h"
#include "presentation/QualityDestroyer.h"
#include "presentation/QualityMaterialChanger.h"
#include "presentation/QualityMenu.h"
#include "presentation/QualityParticles.h"
#include "presentation/ScreenManager.h"
#include "presentation/TouchToMouseEvent.h"
#include "core/Game.h"
#include "support/InputDriver.h"

namespace kelvard {
namespace {

using namespace platform;

// Plays the shipped board through real taps, so a test covers the way from the screen point to the
// button's action. Two levels matter throughout: the one in force and the stored one, which may
// differ while a restart is awaited.
class QualityBoardTest : public test::PresentationTest {
 protected:
  // The input driver works on the base fixture's engine, which exists by the time this member is
  // built.
  QualityBoardTest() : input(engine.engine()) {}

  // The shipped board in front of a camera that takes taps.
  QualityMenu& Board(int levelInForce) {
    // The level must be in force before the board is created, because the board takes its starting
    // level from it. Nothing is written to the settings here.
    QualitySettings::SetQualityLevel(levelInForce, false);
    GameObject& camObject = GameObject::Create("Menu Camera");
    camObject.transform().localPosition = {0, 0, -6};
    // Kept for Tap, which needs the camera to find a button's place on the screen. A second call
    // to Board replaces it.
    camera = &camObject.AddComponent<Camera>();
    camObject.AddComponent<TouchToMouseEvent>().cam = camera;
    GameObject* board = GameObject::Instantiate("UI/QualityBoard");
    EXPECT_NE(board, nullptr);
    Frames(2);
    return *board->GetComponent<QualityMenu>();
  }
  void Tap(const std::string& button) {
    // TapObject queues the input and RunQueued plays it. A failed ASSERT leaves this helper but
    // not the test that called it, so later checks may fail as well.
    ASSERT_TRUE(input.TapObject(button, camera)) << button;
    input.RunQueued();
    Frames(1);
  }
  std::string Shown(const QualityMenu& board) const { return board.currentText->text; }
  bool NoticeShown(const QualityMenu& board) const { return board.notification->activeSelf(); }

  test::InputDriver input;
  Camera* camera = nullptr;
};

TEST_F(QualityBoardTest, HigherBelowTheCostlyLevelsAppliesAtOnce) {
  QualityMenu& board = Board(2);
  EXPECT_EQ(Shown(board), "Quality: Simple");
  int notices = 0;
  EventSubscription<> sub(QualityMenu::OnQualityChange, [&] { ++notices; });
  Tap("Higher");
  // Levels 0 to 3 can be exchanged while the game runs, so the level in force, the stored level
  // and the text all change with one tap.
  EXPECT_EQ(QualityMenu::QualityLevel(), 3);
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), 3);
  EXPECT_EQ(Shown(board), "Quality: Good");
  EXPECT_FALSE(NoticeShown(board));
  EXPECT_EQ(notices, 1);
}

TEST_F(QualityBoardTest, IntoTheCostlyLevelsWaitsForARestartAndBackHidesTheNotice) {
  QualityMenu& board = Board(3);
  int notices = 0;
  EventSubscription<> sub(QualityMenu::OnQualityChange, [&] { ++notices; });
  Tap("Higher");
  EXPECT_EQ(QualityMenu::QualityLevel(), 3);  // unchanged until the next start
  // The choice is stored for the next start while level 3 stays in force. The text shows the
  // chosen level, not the one in force.
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), 4);
  EXPECT_EQ(Shown(board), "Quality: Beautiful");
  EXPECT_TRUE(NoticeShown(board));
  // Lower steps from the chosen level 4, not from the level in force, and so arrives at 3. That is
  // the level already running, so the notice goes away and no change is announced.
  Tap("Lower");
  EXPECT_FALSE(NoticeShown(board));
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), 3);
  EXPECT_EQ(QualityMenu::QualityLevel(), 3);
  EXPECT_EQ(notices, 0);
}

TEST_F(QualityBoardTest, LeavingACostlyLevelAlsoWaitsForARestart) {
  QualityMenu& board = Board(5);
  // Both levels are costly here. Any step that touches level 4 or 5 waits, not just the step
  // across the border.
  Tap("Lower");
  EXPECT_EQ(QualityMenu::QualityLevel(), 5);
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), 4);
  EXPECT_TRUE(NoticeShown(board));
}

TEST_F(QualityBoardTest, TheRestartRuleAsATable) {
  struct Case {
    int inForce, target;
    // A restart is needed when the two levels differ and at least one of them is 4 or higher. So 4
    // to 4 needs none, while 5 to 4 and 4 to 3 do.
    bool restart;
  } cases[] = {{2, 3, false}, {3, 4, true}, {3, 2, false}, {4, 4, false}, {5, 4, true}, {4, 3, true}, {0, 5, true}};
  for (const auto& c : cases) EXPECT_EQ(QualityMenu::NeedsRestart(c.inForce, c.target), c.restart) << c.inForce << "->" << c.target;
}

TEST_F(QualityBoardTest, TheEndButtonsHideAtTheEndsOfTheLevels) {
  QualityMenu& board = Board(0);
  EXPECT_FALSE(board.minusButton->gameObject().activeSelf());
  EXPECT_TRUE(board.plusButton->gameObject().activeSelf());
  // The step from 0 to 1 applies at once and brings the lower button back, as there is now a level
  // below.
  Tap("Higher");
  EXPECT_TRUE(board.minusButton->gameObject().activeSelf());
  // The first board is still there, so the scene now holds two sets of buttons with the same
  // names. The test therefore reads the second board directly and makes no further taps.
  QualityMenu& top = Board(5);
  EXPECT_FALSE(top.plusButton->gameObject().activeSelf());
}

TEST_F(QualityBoardTest, AutoAppliesTheDetectedLevelAndClearsAWaitingNotice) {
  QualityMenu& board = Board(3);
  // Leaves level 4 chosen and level 3 in force, the waiting state that Auto has to resolve.
  Tap("Higher");
  ASSERT_TRUE(NoticeShown(board));
  int notices = 0;
  EventSubscription<> sub(QualityMenu::OnQualityChange, [&] { ++notices; });
  Tap("Auto");
  // The detected level depends on the device, so the test compares with the detection itself
  // instead of a fixed number.
  const int autoLevel = QualityMenu::GetAutoQuality();
  EXPECT_EQ(QualityMenu::QualityLevel(), autoLevel);
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), autoLevel);
  // The board's own choice must follow too, or the next tap on Higher or Lower would step from the
  // old level 4.
  EXPECT_EQ(board.targetQuality, autoLevel);
  EXPECT_EQ(Shown(board), "Quality: " + QualityMenu::QualityLevelName(autoLevel));
  // Nothing waits for a restart: the stored level is the one in force.
  EXPECT_FALSE(NoticeShown(board));
  EXPECT_GE(notices, 1);
}

TEST_F(QualityBoardTest, CloseAsksBeforeQuitting) {
  Board(3);
  // Created by the test because the question appears in this dialog, which is not part of the
  // board.
  ASSERT_NE(GameObject::Instantiate("UI/ModalDialog"), nullptr);
  Frames(1);
  Tap("Close");
  // Half a second of frames for the dialog to come up, and the same again below for it to close
  // after the answer.
  Frames(30);
  EXPECT_TRUE(engine.IsVisible("Are you sure you want to quit?"));
  engine.Press("Cancel");
  Frames(30);
  EXPECT_FALSE(engine.engine().quitRequested());
}

// The two ends are checked on different paths: an asked level is clamped when it is set, and a
// stored one when it is read.
TEST_F(QualityBoardTest, AStoredOrAskedLevelOutsideTheLevelsIsClamped) {
  QualityMenu::SetQuality(17);
  EXPECT_EQ(QualityMenu::QualityLevel(), QualityMenu::QualityLevelCount() - 1);
  PlayerSettings::SetInt("quality_level", -4);
  EXPECT_EQ(QualityMenu::StoredLevel(), 0);
}

TEST_F(QualityBoardTest, TheLoaderTracesTheLevelItAppliesOnce) {
  testing::internal::CaptureStdout();
  Trace::SetEnabled(true);
  // A level other than the detected one, so the loader has something to change. With a fresh
  // database nothing is stored, and the loader falls back to the detected level.
  QualitySettings::SetQualityLevel(QualityMenu::GetAutoQuality() == 1 ? 2 : 1);
  GameObject::Create("Loader").AddComponent<GameLoader>();
  PlayerSettings::SetInt("quality_level", QualityMenu::QualityLevel());
  GameObject::Create("Loader2").AddComponent<GameLoader>();  // the stored level is already in force
  // Switched off before the checks, so tracing doesn't stay on for later tests.
  Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  const int level = QualityMenu::GetAutoQuality();
  EXPECT_NE(out.find("quality: " + std::to_string(level) + " " + QualityMenu::QualityLevelName(level) + "\n"),
            std::string::npos)
      << out;
  size_t count = 0;
  for (size_t at = out.find("quality: "); at != std::string::npos; at = out.find("quality: ", at + 1)) ++count;
  EXPECT_EQ(count, 2u) << out;
}

// ---- objects that adapt ----------------------------------------------------------

TEST_F(QualityBoardTest, QualityDestroyerRemovesObjectsOutsideItsRangeOnce) {
  QualitySettings::SetQualityLevel(1);
  // Built inactive, as a scene sets its fields before the object wakes.
  GameObject& high = GameObject::Create("FineTree");
  high.SetActive(false);
  // At level 1 a minimum of 2 is not met, so this object goes. The other one has a maximum of 1,
  // and as the limits are inclusive it stays.
  high.AddComponent<QualityDestroyer>().minQuality = 2;
  GameObject& low = GameObject::Create("PlainTree");
  low.SetActive(false);
  low.AddComponent<QualityDestroyer>().maxQuality = 1;
  high.SetActive(true);
  low.SetActive(true);
  Frames(1);
  EXPECT_EQ(GameObject::Find("FineTree"), nullptr);
  EXPECT_NE(GameObject::Find("PlainTree"), nullptr);
  // Level 3 is above PlainTree's maximum, yet the tree stays, because the range is checked when
  // the object wakes and not on later changes.
  QualityMenu::SetQuality(3);  // a later change brings nothing back and takes nothing away
  Frames(1);
  EXPECT_NE(GameObject::Find("PlainTree"), nullptr);
}

TEST_F(QualityBoardTest, QualityMaterialChangerUsesTheLevelsMaterialAndFollowsChangesUnlessOptimized) {
  // The level is an index into the materials, held at the last entry. Level 4 with three materials
  // gives index 2, and level 1 later gives index 1.
  QualitySettings::SetQualityLevel(4);
  auto plain = std::make_shared<Material>();
  auto fine = std::make_shared<Material>();
  auto best = std::make_shared<Material>();
  GameObject& o = GameObject::Create("House");
  auto& r = o.AddComponent<ModelRenderer>();
  auto& changer = o.AddComponent<QualityMaterialChanger>();
  changer.materials = {plain, fine, best};
  GameObject& p = GameObject::Create("Hut");
  auto& r2 = p.AddComponent<ModelRenderer>();
  auto& fixed = p.AddComponent<QualityMaterialChanger>();
  // An optimized changer picks its material once and then empties its list, so it has nothing to
  // switch to when the level changes.
  fixed.optimized = true;
  fixed.materials = {plain, fine, best};
  GameObject& e = GameObject::Create("Shed");
  auto& r3 = e.AddComponent<ModelRenderer>();
  e.AddComponent<QualityMaterialChanger>();  // no materials: nothing changes
  // The materials were filled in after AddComponent, so they are first used when this frame runs.
  Frames(1);
  EXPECT_EQ(r.sharedMaterial(), best);  // three materials at level 4: the third
  EXPECT_EQ(r2.sharedMaterial(), best);
  EXPECT_TRUE(fixed.materials.empty());
  EXPECT_EQ(r3.sharedMaterial(), nullptr);
  QualityMenu::SetQuality(1);
  // No frame is needed after SetQuality: the changer listens to the event and swaps the material
  // during the call.
  EXPECT_EQ(r.sharedMaterial(), fine);
  EXPECT_EQ(r2.sharedMaterial(), best);
}

TEST_F(QualityBoardTest, QualityParticlesSetRateAndLifetimeAtStartAndEmptyListsLeaveThemAlone) {
  QualitySettings::SetQualityLevel(2);
  GameObject& o = GameObject::Create("Fire");
  auto& ps = o.AddComponent<ParticleSystem>();
  // An unusual value, so that a lifetime written by mistake would be noticed. The list of
  // lifetimes stays empty and must leave it at 9.
  ps.startLifetime = 9;
  auto& q = o.AddComponent<QualityParticles>();
  q.particleRates = {1, 2};
  Frames(1);
  // Level 2 lies past the end of two rates, so the index is held at 1 and the rate is 2.
  EXPECT_FLOAT_EQ(ps.emissionRate, 2);  // the last rate for every level above
  EXPECT_FLOAT_EQ(ps.startLifetime, 9);
}

TEST_F(QualityBoardTest, ClothMovesAboveLevelOneAndStopsWhilePaused) {
  QualitySettings::SetQualityLevel(1);
  GameObject& o = GameObject::Create("Banner");
  auto& cloth = o.AddComponent<Cloth>();
  o.AddComponent<ClothPauser>();
  Frames(1);
  EXPECT_FALSE(cloth.enabled());
  // Level 2 is the lowest at which the cloth moves. The pauser reacts to the quality event itself,
  // so the check needs no frame in between.
  QualityMenu::SetQuality(2);
  EXPECT_TRUE(cloth.enabled());
  // Quality and pause both have a say: at a level that allows movement the pause still stops the
  // cloth, and the end of the pause starts it again.
  Game::OnPauseGame.Raise(true);
  EXPECT_FALSE(cloth.enabled());
  Game::OnPauseGame.Raise(false);
  EXPECT_TRUE(cloth.enabled());
}

// ---- brightness ------------------------------------------------------------------

TEST_F(QualityBoardTest, TheSliderAppliesTheStoredPositionAndKeepsItsOwnWhenPutAway) {
  // Two settings differ just in the case of their first letter. "Brightness" is the slider's own
  // position, and "brightness" is the value that the picture uses.
  PlayerSettings::SetFloat("Brightness", 0.3f);
  GameObject& o = GameObject::Create("Slider");
  auto& slider = o.AddComponent<Slider>();
  slider.maxValue = 1;
  // Stands for the position saved in the scene. It is set without notice, so the list of heard
  // values contains just what the component itself causes.
  slider.SetValueWithoutNotify(0.75f);
  std::vector<float> heard;
  EventSubscription<float> sub(PostProcessingController::OnBrightnessChanged, [&](float b) { heard.push_back(b); });
  auto& bs = o.AddComponent<BrightenessSlider>();
  EXPECT_EQ(heard, std::vector<float>{0.3f});  // a stored position other than the scene's applies at once
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("brightness"), 0.3f);
  slider.SetValue(0.6f);
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("brightness"), 0.6f);
  // The position goes to "Brightness" when the component is disabled. While the slider moves,
  // "brightness" is the setting that follows it.
  bs.SetEnabled(false);
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("Brightness"), 0.6f);
  slider.SetValue(0.1f);  // no longer followed
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("brightness"), 0.6f);
}

TEST_F(QualityBoardTest, AMovedSliderBrightensWorldAndGuiAtTheNextStart) {
  {
    GameObject* board = GameObject::Instantiate("UI/QualityBoard");
    ASSERT_NE(board, nullptr);
    Frames(1);
    auto* slider = board->GetComponentInChildren<Slider>();
    ASSERT_NE(slider, nullptr);
    // Stores "brightness" at once. The slider's own position follows when the board is destroyed
    // below, as its components are disabled on the way out.
    slider->SetValue(0.2f);
    GameObject::Destroy(*board);
    Frames(1);
  }
  // The next start: the settings are what carries over.
  auto& pp = GameObject::Create("Camera").AddComponent<PostProcessingController>();
  // Both the world's filter and the GUI's tint are read from the settings when their components
  // are added, so the checks need no frame.
  auto& sm = GameObject::Create("ScreenManager").AddComponent<ScreenManager>();
  EXPECT_EQ(pp.colorFilter, PostProcessingController::CurrentBrightnessTint(0.2f));
  EXPECT_EQ(sm.brightnessTint, PostProcessingController::CurrentBrightnessTint(0.2f));
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("Brightness"), 0.2f);
}

}  // namespace
}  // namespace kelvard
