/*
 * Plays an effect by picking a clip name for it and handing that to an audio source. The pool
 * overload of PlaySound looks for an idle source in the current instance and passes it to the
 * overload that takes a source, which sets it up and starts it. Clip names and the pool come from
 * ApplyFields, Awake publishes the instance and Start reads the stored switch. The switch and the
 * instance are static, so callers need no object at hand.
 */
#include "presentation/SoundManager.h"

#include <array>

#include "core/EnumName.h"
#include "core/GameVersion.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Trace.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

KELVARD_COMPONENT(SoundManager);

namespace {

// The position is the enum value, and both name lookups rely on it: "BangLow" stands at index 3
// because BangLow = 3. A new effect needs its name at the same place and a larger kEffectCount.
constexpr std::array<std::string_view, SoundManager::kEffectCount> kEffectNames{
    "None",  "Click",    "ClickBig",   "BangLow",    "BangMedium", "BangHard", "Break",
    "Step",  "Wound",    "Activate",   "Deactivate", "SwordClang", "Attack",   "PayMoney",
    "GetMoney", "PayEpic", "GetEpic", "Levelup",    "Reward"};

// Takes a single string or an array of them. A missing key leaves the list as it was, while a
// present key of another type empties it. Array entries that are empty or not strings are dropped,
// so ["a", "", 5] gives just "a".
void ReadClips(const platform::SceneFields& fields, std::string_view key, std::vector<std::string>& out) {
  const platform::Json* v = fields.Find(key);
  if (!v) return;
  out.clear();
  if (v->is_string()) {
    out.push_back(v->get<std::string>());
    return;
  }
  if (!v->is_array()) return;
  for (const auto& clip : *v) {
    if (clip.is_string() && !clip.get_ref<const std::string&>().empty()) out.push_back(clip.get<std::string>());
  }
}

}  // namespace

std::string_view SoundManager::EffectName(SoundEffect sound) {
  return detail::EnumName(kEffectNames, static_cast<int>(sound));
}

SoundManager::SoundEffect SoundManager::EffectFromName(std::string_view name) {
  for (int i = 0; i < kEffectCount; ++i) {
    if (kEffectNames[static_cast<size_t>(i)] == name) return static_cast<SoundEffect>(i);
  }
  return SoundEffect::None;
}

// A single clip is returned without using up a random number. The index relies on Range leaving
// out its upper bound: three clips must give 0 to 2.
std::string SoundManager::Draw(const std::vector<std::string>& clips) {
  if (clips.empty()) return {};
  if (clips.size() == 1) return clips.front();
  const int index = platform::Random::Cosmetic().Range(0, static_cast<int>(clips.size()));
  return clips[static_cast<size_t>(index)];
}

// Effects with a list of clips may give a different name on each call, so take the result once per
// play.
std::string SoundManager::ClipFor(SoundEffect sound) const {
  switch (sound) {
    case SoundEffect::Click: return click;
    case SoundEffect::ClickBig: return clickBig;
    case SoundEffect::BangLow: return Draw(bangLow);
    case SoundEffect::BangMedium: return Draw(bangMedium);
    case SoundEffect::BangHard: return Draw(bangHard);
    case SoundEffect::Break: return breakSound;
    case SoundEffect::Step: return Draw(step);
    case SoundEffect::Wound: return wound;
    case SoundEffect::Activate: return activate;
    case SoundEffect::Deactivate: return deactivate;
    case SoundEffect::SwordClang: return Draw(swordClang);
    case SoundEffect::Attack: return Draw(attack);
    case SoundEffect::PayMoney: return payMoney;
    case SoundEffect::GetMoney: return getMoney;
    case SoundEffect::PayEpic: return payEpic;
    case SoundEffect::GetEpic: return getEpic;
    case SoundEffect::Levelup: return levelup;
    case SoundEffect::Reward: return reward;
    case SoundEffect::None:
    default: return {};
  }
}

void SoundManager::PlaySound(SoundEffect sound) { PlaySound(sound, 0.0f, 1.0f); }

void SoundManager::PlaySound(SoundEffect sound, float pan, float volume) {
  if (!isSoundsOn) return;
  SoundManager* manager = Instance();
  if (!manager) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogError("No soundmanager instance!");
    return;
  }
  if (sound == SoundEffect::None) return;
  // The first idle source in pool order gets the effect; null entries are skipped, so one bad
  // reference doesn't silence the rest.
  for (const auto& source : manager->sourcePool) {
    if (!source) {
      if (GameVersion::ShouldDebug()) platform::Debug::LogError("Null audio source in pool");
      continue;
    }
    if (!source->isPlaying()) {
      PlaySound(source.get(), sound, pan, volume);
      return;
    }
  }
  // Every source is busy: the effect is dropped.
}

void SoundManager::PlaySound(platform::AudioSource* source, SoundEffect sound, float pan, float volume) {
  // The switch holds for a caller's own source as well as for the pool.
  if (!isSoundsOn || sound == SoundEffect::None || !source) return;
  SoundManager* manager = Instance();
  source->loop = false;
  source->panStereo = pan;
  source->volume = volume;
  // Without a manager there are no clip names, so even a caller's own source stays silent. Its
  // loop, pan, volume and clip have been overwritten by then.
  source->clip = manager ? manager->ClipFor(sound) : std::string();
  if (source->clip.empty()) return;
  source->Play();
  // A clip that is not there plays as silence: nothing started, nothing to trace.
  if (source->isPlaying() && platform::Trace::Enabled()) platform::Trace::Line("sound: " + std::string(EffectName(sound)));
}

// The instance whose Awake ran last serves the static calls.
void SoundManager::Awake() { instance_ = platform::Ref<SoundManager>(*this); }

void SoundManager::Start() {
  // Only a stored 1 means on; any other number turns effects off. With no stored key the static
  // switch keeps its current value.
  if (platform::PlayerSettings::HasKey(kSoundsOnKey)) isSoundsOn = platform::PlayerSettings::GetInt(kSoundsOnKey) == 1;
}

void SoundManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("click", click);
  fields.Get("clickBig", clickBig);
  ReadClips(fields, "bangLow", bangLow);
  ReadClips(fields, "bangMedium", bangMedium);
  ReadClips(fields, "bangHard", bangHard);
  fields.Get("breakSound", breakSound);
  ReadClips(fields, "step", step);
  ReadClips(fields, "attack", attack);
  fields.Get("wound", wound);
  fields.Get("activate", activate);
  fields.Get("deactivate", deactivate);
  fields.Get("payMoney", payMoney);
  fields.Get("getMoney", getMoney);
  fields.Get("payEpic", payEpic);
  fields.Get("getEpic", getEpic);
  fields.Get("levelup", levelup);
  fields.Get("reward", reward);
  ReadClips(fields, "swordClang", swordClang);
  if (fields.Has("sourcePool")) {
    sourcePool.clear();
    for (platform::GameObject* object : fields.ObjectRefs("sourcePool")) {
      platform::AudioSource* source = object ? object->GetComponent<platform::AudioSource>() : nullptr;
      // An object that is null or has no audio source still adds an empty entry, which PlaySound
      // steps over.
      sourcePool.emplace_back(source);
    }
  }
}

}  // namespace kelvard
