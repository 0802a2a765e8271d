/*
 * Runs the music component in nearly empty scenes and reads from a recording audio device which
 * clips it started. A test usually loads a scene, builds the game manager object, may give the
 * player a character, and then runs frames so that the component can pick a track for itself.
 * Scene, clan, level, the music switch and the listener decide the choice. The switch, the
 * listener's settings and the installed device are static and outlive a test, so the fixture puts
 * them in a known state before each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "career/Home.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/AmbientMusic.h"
#include "support/TestEngine.h"
#include "support/WavFile.h"

using namespace platform;

namespace kelvard {
namespace {

using Track = AmbientMusic::Track;

// Silence is enough, since the tests look at which clip was started and for how long it lasts, not
// at its sound.
void WriteWav(const std::filesystem::path& file, float seconds) { ::kelvard::test::WriteSilentWav(file, seconds); }

// Two-second tracks and bare scenes of the names the frame rule looks at.
std::filesystem::path MakeData(const test::TempDir& dir) {
  std::filesystem::create_directories(dir.path() / "Sounds");
  std::filesystem::create_directories(dir.path() / "Scenes");
  // The names must match those MakeMusic hands out. At two seconds each, a track is over after 120
  // frames, which keeps the tests that wait for the next one short.
  for (const char* clip : {"menu", "funeral", "basic", "eagle", "elk", "bear", "clanless", "intro", "win"}) {
    WriteWav(dir.path() / "Sounds" / (std::string(clip) + ".wav"), 2.0f);
  }
  for (const char* scene : {"GameLoader", "Funeral-1", "Thickwood"}) {
    // Writes a scene that has a name and no objects, for example {"name": "Thickwood", "objects":
    // []}. Only the name matters to the choice of music.
    std::ofstream(dir.path() / "Scenes" / (std::string(scene) + ".json"))
        << R"({"name": ")" << scene << R"(", "objects": []})";
  }
  return dir.path();
}

class AmbientMusicTest : public ::testing::Test {
 protected:
  AmbientMusicTest() : engine(MakeData(data)) {
    PlayerSettings::Open(data.path() / "settings.db");
    AudioDevice::Install(&recorder);
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
    AmbientMusic::isOn = false;
  }
  ~AmbientMusicTest() override {
    // The recorder is destroyed before the engine, as it is declared after it. The device must be
    // taken out here, while both still exist, or the engine could be left with a pointer to a dead
    // recorder.
    AudioDevice::Install(nullptr);
    AmbientMusic::isOn = false;
    AudioListener::pause = false;
    Trace::SetEnabled(false);
    // The settings file lies in the temporary directory, so it is closed before that member is
    // destroyed.
    PlayerSettings::Close();
  }

  // The game manager as shipped: the music with its own source, kept across scenes.
  AmbientMusic& MakeMusic() {
    GameObject& object = GameObject::Create("GameManager");
    // Tests call Load after building this object, and without this line a scene change would take
    // the music away with the old scene.
    GameObject::DontDestroyOnLoad(object);
    object.AddComponent<AudioSource>();
    AmbientMusic& music = object.AddComponent<AmbientMusic>();
    music.menuMusic = "menu";
    music.funeralMusic = "funeral";
    music.ambientBasic = "basic";
    music.ambientEagle = "eagle";
    music.ambientElk = "elk";
    music.ambientBear = "bear";
    music.ambientClanless = "clanless";
    music.combatIntro = "intro";
    music.combatOutroWin = "win";
    player = &object.AddComponent<Player>();
    player->playerData = std::make_shared<PlayerData>();
    controller = &object.AddComponent<PlayerController>();
    player->controller = Ref<PlayerController>(*controller);
    return music;
  }
  // Called after MakeMusic, which creates the controller used here. The clan chooses the theme,
  // and the level decides whether the theme is certain or only one of two choices.
  void GiveCharacter(Clan clan, int level) {
    auto character = std::make_shared<CharacterData>();
    character->clan = clan;
    character->level = level;
    character->isAlive = true;
    controller->characterData = character;
  }
  void Load(const std::string& scene) {
    SceneManager::LoadScene(scene);
    engine.RunFrames(1);
  }
  std::vector<std::string> Played() const { return recorder.playedClips(); }

  // Must stay declared before the engine: members are built in this order, and the engine's
  // initialiser already writes the sounds and scenes into this directory.
  test::TempDir data;
  test::TestEngine engine;
  RecordingAudioDevice recorder;
  Player* player = nullptr;
  PlayerController* controller = nullptr;
};

TEST_F(AmbientMusicTest, NothingStartsBeforeTheSettingIsReadThenTheMenuTrack) {
  Load("GameLoader");
  AmbientMusic& music = MakeMusic();
  // Three frames are 0.05 seconds, short of the 0.1 after which the switch is read. The eight that
  // follow bring the total to 11 frames, about 0.18 seconds.
  engine.RunFrames(3);
  EXPECT_TRUE(recorder.played().empty()) << "the switch is read 0.1 s after the first frame";
  EXPECT_FALSE(AmbientMusic::isOn);
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  engine.RunFrames(8);
  // The whole output is compared, so the track has to be announced once and nothing else may be
  // traced.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "music: menuMusic\n");
  EXPECT_TRUE(AmbientMusic::isOn);
  EXPECT_TRUE(music.IsCurrent(Track::MenuMusic));
  EXPECT_TRUE(music.audioSource->ignoreListenerPause) << "music goes on under the pause menu";
}

TEST_F(AmbientMusicTest, AStoredOffKeepsItSilentAndTurningItOffStopsWithinAFrame) {
  // Stored before the component exists, because the setting is read shortly after its first frame
  // and a later change in the store would not be picked up by this test.
  PlayerSettings::SetInt(AmbientMusic::kMusicOnKey, 0);
  Load("GameLoader");
  AmbientMusic& music = MakeMusic();
  engine.RunFrames(30);
  EXPECT_FALSE(AmbientMusic::isOn);
  EXPECT_TRUE(recorder.played().empty());

  AmbientMusic::isOn = true;
  engine.RunFrames(1);
  EXPECT_EQ(Played(), std::vector<std::string>{"menu"}) << "on again: a track at the next frame";
  AmbientMusic::isOn = false;
  engine.RunFrames(1);
  EXPECT_FALSE(music.audioSource->isPlaying());
  music.PlayMusic(Track::CombatOutroWin);
  // The count stays at the one track started above. Even a direct request must not reach the
  // device while the switch is off.
  EXPECT_EQ(recorder.played().size(), 1u) << "PlayMusic does nothing while music is off";
}

TEST_F(AmbientMusicTest, ALevelOneCharacterAlwaysHearsItsClanTheme) {
  Load("Thickwood");
  MakeMusic();
  GiveCharacter(Clan::Bear, 1);
  engine.RunFrames(10);
  // 125 frames outlast a track of 120, leaving a few for the next pick. With the first track this
  // gives about seven, of which at least five are asked for. At the quarter chance of higher
  // levels, five clan themes in a row would come up about once in a thousand runs.
  for (int i = 0; i < 6; ++i) engine.RunFrames(125);  // each two-second track ends and the next is picked
  const auto played = Played();
  ASSERT_GE(played.size(), 5u);
  for (const auto& clip : played) EXPECT_EQ(clip, "bear");
}

TEST_F(AmbientMusicTest, AHigherLevelHearsItsClanThemeAboutAQuarterOfTheTime) {
  Load("Thickwood");
  AmbientMusic& music = MakeMusic();
  GiveCharacter(Clan::Eagle, 5);
  engine.RunFrames(10);
  int clan = 0;
  int basic = 0;
  const uint64_t gameplayBefore = Random::Gameplay().NextUInt64();
  Random::SeedGameplay(3);
  // The first number a stream seeded with 3 gives. If a music pick drew from the gameplay stream,
  // the comparison at the end would see a later number, and playing music would change the outcome
  // of a seeded game.
  const uint64_t expected = Random(3).NextUInt64();
  for (int i = 0; i < 800; ++i) {
    // Stopping the track makes the next frame pick anew, so 800 picks need 800 frames instead of
    // 800 full tracks.
    music.StopMusic();
    engine.RunFrames(1);
    if (music.IsCurrent(Track::AmbientEagle)) ++clan;
    if (music.IsCurrent(Track::AmbientBasic)) ++basic;
  }
  (void)gameplayBefore;
  // Each pick must be one of the two tracks; a frame that stayed silent would leave the sum short.
  EXPECT_EQ(clan + basic, 800);
  // A quarter of 800 is 200, with a standard deviation of about 12. The bounds lie four deviations
  // away on either side, wide enough for chance but too narrow for odds of a third or a sixth.
  EXPECT_GT(clan, 150);
  EXPECT_LT(clan, 250);
  EXPECT_EQ(Random::Gameplay().NextUInt64(), expected) << "the draw uses the cosmetic stream";
}

TEST_F(AmbientMusicTest, WithoutACharacterNothingPlaysOutsideTheMenuAndFuneralScenes) {
  Load("Thickwood");
  MakeMusic();
  // Half a second is well past the reading of the switch, so the silence comes from the missing
  // character and not from music being off.
  engine.RunFrames(30);
  EXPECT_TRUE(recorder.played().empty());
  Load("Funeral-1");
  engine.RunFrames(2);
  EXPECT_EQ(Played(), std::vector<std::string>{"funeral"});
}

TEST_F(AmbientMusicTest, ClanThemesFollowTheTable) {
  Load("Thickwood");
  AmbientMusic& music = MakeMusic();
  // Lets the switch be read first, because requests are ignored while music is off. With no
  // character in this scene, no other track starts in the meantime.
  engine.RunFrames(10);
  const std::vector<std::pair<Clan, Track>> cases{{Clan::Elk, Track::AmbientElk},
                                                  {Clan::Bear, Track::AmbientBear},
                                                  {Clan::Eagle, Track::AmbientEagle},
                                                  {Clan::Clanless, Track::AmbientClanless},
                                                  {Clan::Foreigner, Track::AmbientBasic},
                                                  {Clan::None, Track::AmbientBasic}};
  for (const auto& [clan, track] : cases) {
    // Asks for the theme directly, without the level or the odds. Clans that have no theme of
    // their own fall back to the basic track.
    music.PlayClanMusic(clan);
    EXPECT_TRUE(music.IsCurrent(track)) << ToString(clan);
  }
}

TEST_F(AmbientMusicTest, ArrivingHomeFromTheTitleSwitchesToTheClanThemeAtOnce) {
  Load("GameLoader");
  AmbientMusic& music = MakeMusic();
  engine.RunFrames(10);
  ASSERT_TRUE(music.IsCurrent(Track::MenuMusic));
  Load("Thickwood");
  // Given after the frame inside Load, so no frame rule has seen the character yet. The change of
  // track below can therefore come only from the event.
  GiveCharacter(Clan::Elk, 3);
  Home::OnLoadHome.Raise();
  // No frame runs between the event and this check, so the handler must switch at once. At level 3
  // a normal pick could give the basic track, but arriving from the title always gives the clan
  // theme.
  EXPECT_TRUE(music.IsCurrent(Track::AmbientElk));
  // From anywhere else the running track goes on.
  music.PlayMusic(Track::FuneralMusic);
  Home::OnLoadHome.Raise();
  EXPECT_TRUE(music.IsCurrent(Track::FuneralMusic));
}

TEST_F(AmbientMusicTest, APausedOrSilencedListenerHoldsTheNextTrackBack) {
  Load("GameLoader");
  MakeMusic();
  // One frame is too early for the switch to be read, so the volume reaches zero before any track
  // can start.
  engine.RunFrames(1);
  AudioListener::volume = 0.0f;
  engine.RunFrames(20);
  EXPECT_TRUE(recorder.played().empty());
  AudioListener::volume = 1.0f;
  // The volume is back, but the pause alone must hold the track too. Once both are clear, the
  // track that was due starts within one frame.
  AudioListener::pause = true;
  engine.RunFrames(5);
  EXPECT_TRUE(recorder.played().empty());
  AudioListener::pause = false;
  engine.RunFrames(1);
  EXPECT_EQ(Played(), std::vector<std::string>{"menu"});
}

TEST_F(AmbientMusicTest, AMissingClipLeavesTheSourceSilentWithoutATraceLine) {
  Load("GameLoader");
  AmbientMusic& music = MakeMusic();
  // Changed before the first frame, while the component has not yet picked anything. The trace
  // line reports a track that really plays, so a clip that cannot be found leaves no line,
  // although the twelve frames are enough for the menu track to come due.
  music.menuMusic = "not_there";
  Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  engine.RunFrames(12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(music.audioSource->isPlaying());
}

}  // namespace
}  // namespace kelvard
