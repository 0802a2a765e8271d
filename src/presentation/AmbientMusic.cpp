/*
 * Keeps background music going by choosing a new track whenever the audio source falls silent.
 * Update asks ChooseNext, which decides from the scene, the adventure overlay, the combat state
 * and the character, and PlayMusic starts the result. Events step in between: loading combat stops
 * the music so that Update chooses afresh, and loading home swaps menu music for the clan theme.
 * The isOn switch, read from the player settings shortly after Start, gates all playback.
 */
#include "presentation/AmbientMusic.h"

#include "career/AdventureManager.h"
#include "career/Home.h"
#include "combat/Combat.h"
#include "core/CharacterData.h"
#include "core/EnumName.h"
#include "core/Player.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

KELVARD_COMPONENT(AmbientMusic);

namespace {

// Indexed by the integer value of Track, so the order here has to follow that enum.
constexpr std::array<std::string_view, AmbientMusic::kTrackCount> kTrackNames{
    "menuMusic",  "funeralMusic",    "ambientBasic", "ambientEagle",  "ambientElk",
    "ambientBear", "ambientClanless", "combatIntro",  "combatOutroWin"};

bool IsMenuScene(std::string_view scene) { return scene == "GameLoader" || scene == "MainMenu" || scene == "Splash"; }

bool IsAdventureOverlayOpen() {
  const AdventureManager* overlay = AdventureManager::Instance();
  return overlay && overlay->isActiveAndEnabled();
}

}  // namespace

std::string_view AmbientMusic::TrackName(Track track) {
  return detail::EnumName(kTrackNames, static_cast<int>(track));
}

const std::string& AmbientMusic::ClipOf(Track track) const {
  switch (track) {
    case Track::MenuMusic: return menuMusic;
    case Track::FuneralMusic: return funeralMusic;
    case Track::AmbientBasic: return ambientBasic;
    case Track::AmbientEagle: return ambientEagle;
    case Track::AmbientElk: return ambientElk;
    case Track::AmbientBear: return ambientBear;
    case Track::AmbientClanless: return ambientClanless;
    case Track::CombatIntro: return combatIntro;
    // Shares its case with default, because a reference to some member has to be returned for any
    // value.
    case Track::CombatOutroWin:
    default: return combatOutroWin;
  }
}

bool AmbientMusic::IsCurrent(Track track) const {
  // The clip is compared too, so a source whose clip was changed elsewhere no longer counts as
  // playing this track.
  return current_ == static_cast<int>(track) && audioSource && audioSource->clip == ClipOf(track);
}

void AmbientMusic::PlayMusic(Track track) {
  if (!isOn || !audioSource) return;
  audioSource->clip = ClipOf(track);
  current_ = static_cast<int>(track);
  // A track without a clip stops the source, so the previous music does not play on under the new
  // track's name.
  if (audioSource->clip.empty()) {
    audioSource->Stop();
    return;
  }
  audioSource->Play();
  if (audioSource->isPlaying() && platform::Trace::Enabled()) {
    platform::Trace::Line("music: " + std::string(TrackName(track)));
  }
}

AmbientMusic::Track AmbientMusic::ClanTrack(Clan clan) {
  switch (clan) {
    case Clan::Elk: return Track::AmbientElk;
    case Clan::Bear: return Track::AmbientBear;
    case Clan::Eagle: return Track::AmbientEagle;
    case Clan::Clanless: return Track::AmbientClanless;
    default: return Track::AmbientBasic;
  }
}

void AmbientMusic::PlayClanMusic(Clan clan) { PlayMusic(ClanTrack(clan)); }

void AmbientMusic::PlayAmbient() { PlayMusic(Track::AmbientBasic); }

void AmbientMusic::StopMusic() {
  if (audioSource) audioSource->Stop();
}

void AmbientMusic::OnLoadHome() {
  // Replaces menu music only; an ambient track that is already chosen plays on. Without a
  // character the menu music stays.
  if (!IsCurrent(Track::MenuMusic)) return;
  if (const auto character = Player::GetCharacterData()) PlayClanMusic(character->clan);
}

// The first rule that fits wins, so their order is the priority. False leaves track untouched and
// means silence for now; Update asks again next frame.
bool AmbientMusic::ChooseNext(Track& track) const {
  const std::string& scene = platform::SceneManager::GetActiveScene().name;
  const bool overlayOpen = IsAdventureOverlayOpen();
  if (IsMenuScene(scene)) {
    track = Track::MenuMusic;
    return true;
  }
  // With the overlay open, a funeral scene falls through to the ambient choice below.
  if (scene.starts_with("Funeral") && !overlayOpen) {
    track = Track::FuneralMusic;
    return true;
  }
  const auto character = Player::GetCharacterData();
  // An open overlay counts as being outside combat, even while a combat exists beneath it.
  if (!Combat::Instance() || overlayOpen) {
    if (!character) return false;
    // At level 1 the clan theme is certain and no random number is drawn; later it is a matter of
    // chance.
    const bool clanTheme = character->level == 1 || platform::Random::Cosmetic().value() < kClanThemeChance;
    track = clanTheme ? ClanTrack(character->clan) : Track::AmbientBasic;
    return true;
  }
  if (Combat::state == Gamestate::Intro) {
    track = Track::CombatIntro;
    return true;
  }
  // Only a lost fight gets music here. During the fight itself, or after surviving it, nothing is
  // chosen.
  if (Combat::state == Gamestate::Over && character && !character->isAlive) {
    track = Track::FuneralMusic;
    return true;
  }
  return false;
}

void AmbientMusic::Update() {
  if (!audioSource) return;
  if (!isOn) {
    if (audioSource->isPlaying()) audioSource->Stop();
    return;
  }
  // Tracks are not cut short here: a new choice waits until the current one has ended or was
  // stopped.
  if (!audioSource->clip.empty() && audioSource->isPlaying()) return;
  // Nothing new starts while the listener is paused or muted, though music already playing
  // continues, since the source ignores the listener's pause.
  if (platform::AudioListener::pause || platform::AudioListener::volume <= 0.0f) return;
  Track next{};
  if (ChooseNext(next)) PlayMusic(next);
}

void AmbientMusic::ReadSetting() {
  // Music is on unless the player turned it off: a missing key counts as on, and a stored value
  // other than 1 as off.
  isOn = !platform::PlayerSettings::HasKey(kMusicOnKey) || platform::PlayerSettings::GetInt(kMusicOnKey, 1) == 1;
  platform::Debug::Log(std::string("AmbientMusic init ") + (isOn ? "True" : "False"));
}

void AmbientMusic::Awake() {
  instance_ = platform::Ref<AmbientMusic>(*this);
  // A source given by the scene comes first; the one on this object is only the fallback.
  if (!audioSource) audioSource = platform::Ref<platform::AudioSource>(GetComponent<platform::AudioSource>());
  if (audioSource) audioSource->ignoreListenerPause = true;
}

void AmbientMusic::OnEnable() {
  loadCombat_ = platform::EventSubscription<>(Combat::OnLoadCombat, [this] {
    // Leaves the source silent, so the next Update can move on to the combat intro.
    if (isOn) StopMusic();
  });
  loadHome_ = platform::EventSubscription<>(Home::OnLoadHome, [this] { OnLoadHome(); });
}

void AmbientMusic::OnDisable() {
  // Both callbacks capture this, so the subscriptions are held only while the component is
  // enabled.
  loadCombat_.Reset();
  loadHome_.Reset();
}

void AmbientMusic::Start() {
  // Real time: the setting is read even while the game is paused at start-up.
  Invoke("ReadSetting", kSettingDelay, [this] { ReadSetting(); }, platform::TimeKind::Real);
}

void AmbientMusic::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("menuMusic", menuMusic);
  fields.Get("funeralMusic", funeralMusic);
  fields.Get("ambientBasic", ambientBasic);
  fields.Get("ambientEagle", ambientEagle);
  fields.Get("ambientElk", ambientElk);
  fields.Get("ambientBear", ambientBear);
  fields.Get("ambientClanless", ambientClanless);
  fields.Get("combatIntro", combatIntro);
  fields.Get("combatOutroWin", combatOutroWin);
  // Assigned only when the scene names a source, so a missing reference does not clear one already
  // set.
  if (auto* source = fields.ComponentRef<platform::AudioSource>("audioSource")) {
    audioSource = platform::Ref<platform::AudioSource>(source);
  }
}

}  // namespace kelvard
