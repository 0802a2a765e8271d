/*
 * Checks how a quality level is chosen, stored and announced, and how a brightness value becomes a
 * tint. The automatic level and the tint are worked out from their arguments, so their tests need
 * no engine. The setters write to the settings database and raise static events, so their tests
 * use the engine fixture and subscribe for the length of the test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PresentationTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/PostProcessingController.h"
#include "presentation/QualityMenu.h"

using namespace platform;

namespace kelvard {
namespace {

// A device that reaches level 4, the highest level expected in the table below. A case can then
// weaken one value and see the cap of that value alone.
QualityMenu::DeviceCapabilities StrongDevice() {
  QualityMenu::DeviceCapabilities d;
  d.systemMemorySize = 2048;
  d.graphicsMemorySize = 1024;
  d.graphicsMultiThreaded = true;
  d.maxTextureSize = 16384;
  d.processorCount = 4;
  d.processorFrequency = 2000;
  d.supportsShadows = true;
  return d;
}

// The level is the lowest of the caps that the single capabilities allow. A texture size of 4096
// gives 2 although everything else allows 4.
TEST(QualityMenuTest, AutomaticLevelIsCappedByTheWeakestCapability) {
  struct Case {
    const char* name;
    void (*change)(QualityMenu::DeviceCapabilities&);
    int level;
  };
  const std::vector<Case> cases{
      {"strong device", [](QualityMenu::DeviceCapabilities&) {}, 4},
      {"texture size 4096", [](QualityMenu::DeviceCapabilities& d) { d.maxTextureSize = 4096; }, 2},
      {"texture size 2048", [](QualityMenu::DeviceCapabilities& d) { d.maxTextureSize = 2048; }, 0},
      {"single core", [](QualityMenu::DeviceCapabilities& d) { d.processorCount = 1; }, 1},
      {"three cores", [](QualityMenu::DeviceCapabilities& d) { d.processorCount = 3; }, 3},
      {"386 MB", [](QualityMenu::DeviceCapabilities& d) { d.systemMemorySize = 386; }, 0},
      {"1300 MB", [](QualityMenu::DeviceCapabilities& d) { d.systemMemorySize = 1300; }, 3},
      {"1601 MB", [](QualityMenu::DeviceCapabilities& d) { d.systemMemorySize = 1601; }, 4},
      {"graphics 255 MB", [](QualityMenu::DeviceCapabilities& d) { d.graphicsMemorySize = 255; }, 1},
      {"no multithreading", [](QualityMenu::DeviceCapabilities& d) { d.graphicsMultiThreaded = false; }, 3},
      {"1100 MHz", [](QualityMenu::DeviceCapabilities& d) { d.processorFrequency = 1100; }, 1},
      {"no shadows", [](QualityMenu::DeviceCapabilities& d) { d.supportsShadows = false; }, 1},
      {"unknowns lower nothing", [](QualityMenu::DeviceCapabilities& d) {
         // Zero and negative values both stand for a value the device did not report, and such a
         // value must not cap the level.
         d.systemMemorySize = 0;
         d.graphicsMemorySize = -1;
         d.maxTextureSize = 0;
         d.processorCount = -1;
         d.processorFrequency = 0;
       }, 4},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one change doesn't carry over into the next.
    auto d = StrongDevice();
    c.change(d);
    EXPECT_EQ(QualityMenu::AutoQualityFor(d), c.level) << c.name;
  }
}

// Adds nothing to its base but gives these tests a suite name of their own. They need the fixture
// because SetQuality writes to the settings.
class QualitySettingsTest : public test::PresentationTest {};

TEST_F(QualitySettingsTest, SetQualityStoresAndAnnouncesOnlyAChange) {
  int notices = 0;
  EventSubscription<> sub(QualityMenu::OnQualityChange, [&] { ++notices; });
  const int start = QualityMenu::QualityLevel();
  // Must differ from the level in force, or SetQuality would have no change to announce.
  const int other = start == 2 ? 1 : 2;
  QualityMenu::SetQuality(other);
  EXPECT_EQ(QualityMenu::QualityLevel(), other);
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), other);
  EXPECT_EQ(notices, 1);

  // With the key removed, a second store would show up as the key coming back. Asking for the
  // level already in force must neither store nor announce.
  PlayerSettings::DeleteKey("quality_level");
  QualityMenu::SetQuality(other);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(PlayerSettings::HasKey("quality_level"));

  QualityMenu::SetQuality(99);  // beyond the last level
  // The clamped level is also what gets stored, so the settings don't keep the 99.
  EXPECT_EQ(QualityMenu::QualityLevel(), QualityMenu::QualityLevelCount() - 1);
  EXPECT_EQ(PlayerSettings::GetInt("quality_level", -1), QualityMenu::QualityLevelCount() - 1);
  EXPECT_GE(QualityMenu::QualityLevelCount(), 5);
  QualityMenu::SetQuality(start);
}

TEST(PostProcessingTest, TintRunsFromTheDarkColourToWhite) {
  // A straight blend from the dark colour to white: a dark red of 0.16 gives 0.16 + 0.75 × 0.84 =
  // 0.79, and 0.13 gives 0.7825 for green and blue.
  const Color mid = PostProcessingController::CurrentBrightnessTint(0.75f);
  EXPECT_NEAR(mid.r, 0.79f, 1e-6);
  EXPECT_NEAR(mid.g, 0.7825f, 1e-6);
  EXPECT_NEAR(mid.b, 0.7825f, 1e-6);
  EXPECT_FLOAT_EQ(mid.a, 1);
  // Values outside 0 to 1 are clamped before the blend, so they end exactly on the dark colour or
  // on white.
  EXPECT_EQ(PostProcessingController::CurrentBrightnessTint(-3), PostProcessingController::minBrightnessColor);
  EXPECT_EQ(PostProcessingController::CurrentBrightnessTint(1.4f), Color::white());
}

class BrightnessTest : public test::PresentationTest {};

TEST_F(BrightnessTest, SetBrightnessStoresTheClampedValueAndAnnouncesTheGivenOne) {
  std::vector<float> heard;
  EventSubscription<float> sub(PostProcessingController::OnBrightnessChanged, [&](float b) { heard.push_back(b); });
  PostProcessingController::SetBrightness(1.4f);
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("brightness"), 1.0f);
  // Listeners hear the 1.4 as it was given while the settings hold 1.0, so a listener that needs
  // the range has to clamp for itself.
  EXPECT_EQ(heard, std::vector<float>{1.4f});
  PostProcessingController::SetBrightness(-0.5f);
  EXPECT_FLOAT_EQ(PlayerSettings::GetFloat("brightness"), 0.0f);
}

TEST_F(BrightnessTest, TheFilterAppliesTheStoredBrightnessAndFollowsChangesWhileEnabled) {
  auto& pp = GameObject::Create("PostProcessing").AddComponent<PostProcessingController>();
  // With no stored brightness the default of 0.75 applies, already when the component is added and
  // before a frame has run.
  EXPECT_EQ(pp.colorFilter, PostProcessingController::CurrentBrightnessTint(0.75f));  // nothing stored yet
  PostProcessingController::SetBrightness(0.2f);
  EXPECT_EQ(pp.colorFilter, PostProcessingController::CurrentBrightnessTint(0.2f));
  // A disabled controller no longer follows the event, so the filter keeps the tint for 0.2 while
  // the settings move on to 0.9.
  pp.SetEnabled(false);
  PostProcessingController::SetBrightness(0.9f);
  EXPECT_EQ(pp.colorFilter, PostProcessingController::CurrentBrightnessTint(0.2f));
  pp.SetEnabled(true);  // takes up the stored value again
  EXPECT_EQ(pp.colorFilter, PostProcessingController::CurrentBrightnessTint(0.9f));
}

}  // namespace
}  // namespace kelvard
