#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/Clan.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class AudioSource;
}

namespace kelvard {

// The music: one source that, whenever it falls silent, picks the next track
// from the scene, the fight's state and the character's clan. The switch is
// stored as "music_on"; the 25 % draw of the clan theme uses the cosmetic
// stream, so music never changes a seeded duel.
class AmbientMusic : public platform::Component {
 public:
  // The tracks by the names of their clip fields (the --trace form).
  enum class Track {
    MenuMusic,
    FuneralMusic,
    AmbientBasic,
    AmbientEagle,
    AmbientElk,
    AmbientBear,
    AmbientClanless,
    CombatIntro,
    CombatOutroWin,
  };
  static constexpr int kTrackCount = 9;
  static constexpr const char* kMusicOnKey = "music_on";
  static constexpr float kSettingDelay = 0.1f;
  static constexpr float kClanThemeChance = 0.25f;

  // Clip names (Sounds/<name>.wav); an empty one leaves the source silent.
  std::string menuMusic;
  std::string funeralMusic;
  std::string ambientBasic;
  std::string ambientEagle;
  std::string ambientElk;
  std::string ambientBear;
  std::string ambientClanless;
  std::string combatIntro;
  std::string combatOutroWin;
  // The music's own source (scene field "audioSource"; else the object's own).
  platform::Ref<platform::AudioSource> audioSource;

  // The switch; false until the component has read the setting.
  static inline bool isOn = false;

  static AmbientMusic* Instance() { return instance_.get(); }
  static std::string_view TrackName(Track track);

  void PlayMusic(Track track);
  void PlayClanMusic(Clan clan);
  void PlayAmbient();
  // Stops the running track; the frame rule then picks the next.
  void StopMusic();

  const std::string& ClipOf(Track track) const;
  // The track playing or last started, while the source still has it.
  bool IsCurrent(Track track) const;

  // Arrival in a region: from the title scene the clan theme starts at once;
  // from anywhere else the running track goes on until it ends.
  void OnLoadHome();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ReadSetting();
  // The next track for the frame rule, or false when nothing should play.
  bool ChooseNext(Track& track) const;
  static Track ClanTrack(Clan clan);

  int current_ = -1;
  platform::EventSubscription<> loadCombat_;
  platform::EventSubscription<> loadHome_;
  static inline platform::Ref<AmbientMusic> instance_;
};

}  // namespace kelvard
