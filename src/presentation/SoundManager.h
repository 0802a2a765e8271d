#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class AudioSource;
}

namespace kelvard {

// Short sound effects by name, played on a small pool of audio sources. Any
// part plays one with the static PlaySound; the effects switch (stored as
// "sounds_on") silences them all. Variants of an effect are drawn from the
// cosmetic random stream, so a sound never changes a seeded duel.
class SoundManager : public platform::Component {
 public:
  enum class SoundEffect {
    None = 0,
    Click = 1,
    ClickBig = 2,
    BangLow = 3,
    BangMedium = 4,
    BangHard = 5,
    Break = 6,
    Step = 7,
    Wound = 8,
    Activate = 9,
    Deactivate = 10,
    SwordClang = 11,
    Attack = 12,
    PayMoney = 13,
    GetMoney = 14,
    PayEpic = 15,
    GetEpic = 16,
    Levelup = 17,
    Reward = 18,
  };
  static constexpr int kEffectCount = 19;
  static constexpr const char* kSoundsOnKey = "sounds_on";

  // Clip names (Sounds/<name>.wav); an empty name or array plays nothing.
  std::string click;
  std::string clickBig;
  std::vector<std::string> bangLow;
  std::vector<std::string> bangMedium;
  std::vector<std::string> bangHard;
  std::string breakSound;
  std::vector<std::string> step;
  std::vector<std::string> attack;
  std::string wound;
  std::string activate;
  std::string deactivate;
  std::string payMoney;
  std::string getMoney;
  std::string payEpic;
  std::string getEpic;
  std::string levelup;
  std::string reward;
  std::vector<std::string> swordClang;
  // Scene field "sourcePool": paths of objects carrying an audio source.
  std::vector<platform::Ref<platform::AudioSource>> sourcePool;

  // The effects switch; true until the stored setting says otherwise.
  static inline bool isSoundsOn = true;

  static SoundManager* Instance() { return instance_.get(); }

  static void PlaySound(SoundEffect sound);
  static void PlaySound(SoundEffect sound, float pan, float volume);
  static void PlaySound(platform::AudioSource* source, SoundEffect sound, float pan, float volume);

  // "Click" → Click; unknown names → None.
  static SoundEffect EffectFromName(std::string_view name);
  static std::string_view EffectName(SoundEffect sound);

  // The clip the effect plays now (an array draws one variant); empty for none.
  std::string ClipFor(SoundEffect sound) const;

  void Awake() override;
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static std::string Draw(const std::vector<std::string>& clips);

  static inline platform::Ref<SoundManager> instance_;
};

}  // namespace kelvard
