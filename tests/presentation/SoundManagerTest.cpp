/*
 * Exercises SoundManager through a recording audio device, so a test can read which clips were
 * started and with what pan and volume. The fixture writes short silent WAV files into a temporary
 * directory, starts a test engine on it, and builds managers with a source pool of a chosen size.
 * Tests that play through a manager run a frame first, because the stored sound switch is read
 * then. The static switch, the installed device, the trace flag and the open settings outlive a
 * single test, so the fixture resets them at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Trace.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/SoundManager.h"
#include "support/TestEngine.h"
#include "support/WavFile.h"

using namespace platform;

namespace kelvard {
namespace {

using Effect = SoundManager::SoundEffect;

void WriteWav(const std::filesystem::path& file, float seconds) { ::kelvard::test::WriteSilentWav(file, seconds); }

class SoundManagerTest : public ::testing::Test {
 protected:
  // MakeData runs before the engine is constructed and hands it the finished directory, so the
  // clips exist by the time the engine gets the path. This depends on data being declared before
  // engine, as members are initialised in declaration order.
  SoundManagerTest() : engine(MakeData(data)) {
    PlayerSettings::Open(data.path() / "settings.db");
    AudioDevice::Install(&recorder);
    AudioListener::pause = false;
    SoundManager::isSoundsOn = true;
  }
  ~SoundManagerTest() override {
    // The device has to be cleared here: recorder is destroyed right after this body, and the
    // installed pointer would outlive it.
    AudioDevice::Install(nullptr);
    SoundManager::isSoundsOn = true;
    Trace::SetEnabled(false);
    PlayerSettings::Close();
  }
  static std::filesystem::path MakeData(const test::TempDir& dir) {
    std::filesystem::create_directories(dir.path() / "Sounds");
    for (const char* name : {"click", "bang_a", "bang_b", "bang_c", "wound", "pay"}) {
      // Half a second is how long a playing source stays busy; the full-pool test counts on it
      // when it waits 40 frames.
      WriteWav(dir.path() / "Sounds" / (std::string(name) + ".wav"), 0.5f);
    }
    return dir.path();
  }

  // A manager on its own object with a pool of the given size.
  SoundManager& MakeManager(int poolSize) {
    GameObject& object = GameObject::Create("GameManager");
    SoundManager& manager = object.AddComponent<SoundManager>();
    for (int i = 0; i < poolSize; ++i) {
      GameObject& child = GameObject::Create("Source" + std::to_string(i));
      manager.sourcePool.emplace_back(&child.AddComponent<AudioSource>());
    }
    // Levelup is left without a clip, which the test for missing clips relies on.
    manager.click = "click";
    manager.wound = "wound";
    manager.payMoney = "pay";
    manager.bangHard = {"bang_a", "bang_b", "bang_c"};
    manager.bangLow = {"bang_a"};
    return manager;
  }

  std::vector<std::string> PlayedClips() const { return recorder.playedClips(); }

  test::TempDir data;
  test::TestEngine engine;
  RecordingAudioDevice recorder;
};

TEST_F(SoundManagerTest, AnEffectPlaysItsClipOnceAtTheGivenPanAndVolume) {
  MakeManager(4);
  engine.RunFrames(1);
  SoundManager::PlaySound(Effect::Click, -0.5f, 0.25f);
  ASSERT_EQ(recorder.played().size(), 1u);
  EXPECT_EQ(recorder.played()[0].clip, "click");
  EXPECT_FLOAT_EQ(recorder.played()[0].pan, -0.5f);
  EXPECT_FLOAT_EQ(recorder.played()[0].volume, 0.25f);
  EXPECT_FALSE(recorder.played()[0].loop);
}

TEST_F(SoundManagerTest, EveryOverloadHonoursTheEffectsSwitch) {
  SoundManager& manager = MakeManager(4);
  engine.RunFrames(1);
  // Cleared after the first frame, because that frame reads the stored setting and could overwrite
  // the value.
  SoundManager::isSoundsOn = false;
  SoundManager::PlaySound(Effect::Click);
  SoundManager::PlaySound(Effect::Click, 0.0f, 1.0f);
  SoundManager::PlaySound(manager.sourcePool[0].get(), Effect::Click, 0.0f, 1.0f);
  EXPECT_TRUE(recorder.played().empty());
  SoundManager::isSoundsOn = true;
  // The same source plays once the switch is back, so the silence before came from the switch and
  // not from an unusable source.
  SoundManager::PlaySound(manager.sourcePool[0].get(), Effect::Click, 0.0f, 1.0f);
  EXPECT_EQ(recorder.played().size(), 1u);
}

TEST_F(SoundManagerTest, TheStoredSwitchIsReadAtTheFirstFrame) {
  // Stored before the manager exists, since its first frame picks the value up. The fixture has
  // set the static switch to true, so the false below comes from the settings.
  PlayerSettings::SetInt(SoundManager::kSoundsOnKey, 0);
  MakeManager(1);
  engine.RunFrames(1);
  EXPECT_FALSE(SoundManager::isSoundsOn);
  SoundManager::PlaySound(Effect::Click);
  EXPECT_TRUE(recorder.played().empty());
}

TEST_F(SoundManagerTest, AFullPoolDropsTheEffectAndAFreedSourceTakesTheNext) {
  MakeManager(4);
  engine.RunFrames(1);
  // No frame runs between the five requests, so no clip can end and free its source in the
  // meantime.
  for (int i = 0; i < 5; ++i) SoundManager::PlaySound(Effect::Click);
  EXPECT_EQ(recorder.played().size(), 4u) << "the fifth effect finds every source busy";
  engine.RunFrames(40);  // the half-second clips are over
  SoundManager::PlaySound(Effect::Wound);
  EXPECT_EQ(PlayedClips().back(), "wound");
}

TEST_F(SoundManagerTest, MissingSourcesAreSkippedAndMissingClipsAreSilence) {
  SoundManager& manager = MakeManager(1);
  // An empty reference at the front makes the search step past it to the one live source.
  manager.sourcePool.insert(manager.sourcePool.begin(), Ref<AudioSource>());
  manager.clickBig = "no_such_clip";
  engine.RunFrames(1);
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  SoundManager::PlaySound(Effect::ClickBig);   // a clip that is not there
  SoundManager::PlaySound(Effect::Levelup);    // no clip set at all
  SoundManager::PlaySound(Effect::None);
  const std::string silent = testing::internal::GetCapturedStdout();
  EXPECT_EQ(silent, "") << "nothing started, so nothing is traced";
  testing::internal::CaptureStdout();
  SoundManager::PlaySound(Effect::Click);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "sound: Click\n");
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"click"});
}

TEST_F(SoundManagerTest, WithoutAManagerNothingPlays) {
  SoundManager::PlaySound(Effect::Click);
  EXPECT_TRUE(recorder.played().empty());
  GameObject& loose = GameObject::Create("Loose");
  SoundManager::PlaySound(&loose.AddComponent<AudioSource>(), Effect::Click, 0.0f, 1.0f);
  EXPECT_TRUE(recorder.played().empty()) << "without a manager no effect has a clip";
}

TEST_F(SoundManagerTest, EmptyArraysPlayNothingAndOneClipAlwaysPlaysThatClip) {
  SoundManager& manager = MakeManager(1);
  manager.bangMedium.clear();
  EXPECT_EQ(manager.ClipFor(Effect::BangMedium), "");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(manager.ClipFor(Effect::BangLow), "bang_a");
}

TEST_F(SoundManagerTest, ThreeVariantsEachPlayAboutAThirdOfTheTime) {
  SoundManager& manager = MakeManager(1);
  std::map<std::string, int> counts;
  // The expected count is 3000 / 3 = 1000 for a variant, with a standard deviation of about 26.
  // The limits 850 and 1150 are nearly six deviations away, so a fair draw practically never
  // fails.
  const int draws = 3000;
  for (int i = 0; i < draws; ++i) ++counts[manager.ClipFor(Effect::BangHard)];
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [clip, n] : counts) {
    EXPECT_GT(n, 850) << clip;
    EXPECT_LT(n, 1150) << clip;
  }
}

TEST_F(SoundManagerTest, VariantsComeFromTheCosmeticStreamNotTheGameplayOne) {
  SoundManager& manager = MakeManager(1);
  Random::SeedGameplay(7);
  // A second generator with the same seed gives the first value the gameplay stream should return.
  // Had one of the ten picks drawn from that stream, the value read below would differ.
  const uint64_t expected = Random(7).NextUInt64();
  for (int i = 0; i < 10; ++i) manager.ClipFor(Effect::BangHard);
  EXPECT_EQ(Random::Gameplay().NextUInt64(), expected);
}

TEST_F(SoundManagerTest, EffectNamesRoundTrip) {
  for (int i = 0; i < SoundManager::kEffectCount; ++i) {
    const auto effect = static_cast<Effect>(i);
    EXPECT_EQ(SoundManager::EffectFromName(SoundManager::EffectName(effect)), effect);
  }
  // An unknown name maps to None, which plays nothing.
  EXPECT_EQ(SoundManager::EffectFromName("Thunder"), Effect::None);
  EXPECT_EQ(SoundManager::EffectName(Effect::SwordClang), "SwordClang");
}

}  // namespace
}  // namespace kelvard
