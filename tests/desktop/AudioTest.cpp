// Sources play clips through the device in use: the recording device where
// there is no sound (what headless runs hear), the mixer on the desktop.

#include <cstdint>
#include <fstream>

#include "DesktopTestSupport.h"
#include "backend/desktop/SdlMixerAudioDevice.h"
#include "backend/headless/HeadlessBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "support/WavFile.h"

namespace platform::desktoptest {

namespace {

void WriteWav(const std::filesystem::path& file, float seconds) { ::kelvard::test::WriteSilentWav(file, seconds); }

// Runs an engine on the headless backend with the recorder as audio device, so a clip's progress
// is counted in frames. The installed device, pause and volume are shared by the whole process,
// which is why SetUp sets them afresh and TearDown puts them back.
class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.path() / "Sounds");
    WriteWav(folder_.path() / "Sounds" / "click.wav", 0.5f);
    Resources::SetRoot(folder_.path());
    Debug::SetEcho(false);
    engine_ = std::make_unique<Engine>();
    engine_->SetBackend(&headless_);
    AudioDevice::Install(&recorder_);
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
  }
  void TearDown() override {
    // Swaps the recorder out while it still lives: members die in reverse order, so recorder_ goes
    // before engine_ and its sources.
    AudioDevice::Install(nullptr);
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
  }
  void RunSeconds(float seconds) {
    // Sixty frames make a second. The added half rounds to the nearest frame, since a product just
    // under a whole number would lose one when cut: 0.3 s gives 18 frames.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) engine_->RunFrame();
  }
  AudioSource& AddSource(const std::string& clip) {
    auto& s = GameObject::Create("source").AddComponent<AudioSource>();
    s.clip = clip;
    return s;
  }

  TempFolder folder_;
  // Declared before engine_ and so destroyed after it, as the engine is given a bare pointer to
  // this.
  HeadlessBackend headless_;
  std::unique_ptr<Engine> engine_;
  RecordingAudioDevice recorder_;
};

}  // namespace

TEST_F(SoundDeviceTest, ASourcePlaysForItsClipsLengthAndIsRecorded) {
  auto& source = AddSource("click");
  source.volume = 0.7f;
  source.panStereo = -0.5f;
  RunSeconds(0.1f);
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  // 18 frames bring the clip to about 0.3 s of its 0.5; the next 18 take it to 0.6, past the end.
  RunSeconds(0.3f);
  EXPECT_TRUE(source.isPlaying());
  RunSeconds(0.3f);
  EXPECT_FALSE(source.isPlaying()) << "a half-second clip is over after 0.6 s";
  ASSERT_EQ(recorder_.played().size(), 1u);
  EXPECT_EQ(recorder_.played()[0].clip, "click");
  EXPECT_FLOAT_EQ(recorder_.played()[0].volume, 0.7f);
  EXPECT_FLOAT_EQ(recorder_.played()[0].pan, -0.5f);
}

TEST_F(SoundDeviceTest, LoopsPlayUntilStoppedAndDisablingStops) {
  auto& source = AddSource("click");
  source.loop = true;
  source.Play();
  // Four times the clip's length, so a source that ignored loop would be over.
  RunSeconds(2.0f);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundDeviceTest, AMissingClipIsSilenceWithOneLogLine) {
  LogLines log;
  auto& source = AddSource("no_such_sound");
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_EQ(log.Count("no_such_sound"), 1);
  EXPECT_TRUE(recorder_.played().empty());
}

TEST_F(SoundDeviceTest, ThePausedListenerHoldsSourcesThatDoNotIgnoreIt) {
  auto& effect = AddSource("click");
  auto& music = AddSource("click");
  music.ignoreListenerPause = true;
  effect.Play();
  music.Play();
  AudioListener::pause = true;
  // No frame ran between Play and the pause, so the effect still has its whole 0.5 s left. The
  // later 0.3 s leaves it playing, and 0.4 s more, 0.7 in all, ends it.
  RunSeconds(1.0f);
  EXPECT_TRUE(effect.isPlaying()) << "paused, not over";
  EXPECT_FALSE(music.isPlaying()) << "music goes on under the pause";
  AudioListener::pause = false;
  RunSeconds(0.3f);
  EXPECT_TRUE(effect.isPlaying());
  RunSeconds(0.4f);
  EXPECT_FALSE(effect.isPlaying());
}

TEST_F(SoundDeviceTest, PlayOnAwakeStartsWhenEnabled) {
  GameObject& o = GameObject::Create("ambience");
  // Inactive while the component is added, so clip and playOnAwake are set before the source is
  // first enabled.
  o.SetActive(false);
  auto& s = o.AddComponent<AudioSource>();
  s.clip = "click";
  s.playOnAwake = true;
  o.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
}

TEST(RecordingAudioDevice, ReadsTheLengthOfWavFiles) {
  TempFolder folder;
  WriteWav(folder.path() / "a.wav", 0.25f);
  EXPECT_NEAR(RecordingAudioDevice::WavLength((folder.path() / "a.wav").string()), 0.25f, 1e-3);
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // length is read. A bad file and an absent one both give a negative length, which a real clip
  // cannot have.
  std::ofstream(folder.path() / "b.wav") << "not a wave";
  EXPECT_LT(RecordingAudioDevice::WavLength((folder.path() / "b.wav").string()), 0.0f);
  EXPECT_LT(RecordingAudioDevice::WavLength((folder.path() / "none.wav").string()), 0.0f);
}

TEST_F(SoundDeviceTest, TheMixerPlaysOnItsChannelsWhenThereIsASoundDevice) {
  SdlMixerAudioDevice mixer;
  if (!mixer.open()) GTEST_SKIP() << "no sound device (SDL_AUDIODRIVER=dummy gives one)";
  AudioDevice::Install(&mixer);
  const int voice = mixer.Play({"click", 1.0f, 0.0f, true});
  ASSERT_NE(voice, 0);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  // A paused voice still counts as playing, as the held effect does above.
  mixer.SetPaused(voice, true);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  LogLines log;
  EXPECT_EQ(mixer.Play({"no_such_sound"}), 0);
  EXPECT_EQ(mixer.Play({"no_such_sound"}), 0);
  EXPECT_EQ(log.Count("no_such_sound"), 1);
  // The mixer is a local, so the recorder is put back before it goes out of scope.
  AudioDevice::Install(&recorder_);
}

}  // namespace platform::desktoptest
