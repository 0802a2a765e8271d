/*
 * Connects the game to Game Center or Google Play, as activeInterface_ selects: it signs the
 * player in, reports scores and achievements, and keeps completions and pending scores locally.
 * Ids come from a table read on first use, and the built-in descriptions give way to the service's
 * own after sign-in. A finished achievement is recorded, saved, paid and announced on the device
 * first, and its progress goes to the service only when signed in. Scores are likewise kept in the
 * settings before they are sent, and cleared when the service confirms them. The static entry
 * points do nothing without an instance, and answers that need the manager check a Ref to it on
 * arrival.
 */
#include "online/SocialManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "career/AdventureChoice.h"
#include "career/AdventureFactory.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/OverlayMessageManager.h"
#include "rules/AutomaticPerkManager.h"
#include "rules/Glory.h"

namespace kelvard {

KELVARD_COMPONENT(SocialManager);

namespace {

using platform::gameservices::AchievementDescription;
using platform::gameservices::AchievementProgress;
using Achievement = SocialManager::Achievement;
using Leaderboard = SocialManager::Leaderboard;

// The position in this list is the enum's number: ToString, ParseAchievement and BuiltInIds cast
// between the two. SaveCompleted writes those numbers into the save, so inserting or reordering a
// name would change the meaning of existing saves. New names belong at the end, together with a
// row in kLocal.
constexpr std::array<std::string_view, 34> kNames{"Undefined", "Mortality", "LearnToFly", "VictimOfStagPeak", "SmoteHisRuin", "Spartan", "Survivor", "FamilyMan", "TheLegend", "HomeBoy", "SantaClaus", "TribalKing", "BrotherInLaw", "LadiesMan", "SeeMiklagardAndDie", "Adulthood", "Mastery", "StuffOfLegends", "Collector", "FlamingPassion", "ForAFewSilverCoins", "Vainglorious", "EternalTournamentVeteran", "EternalTournamentChampion", "BrotherSlayer", "RuneSinger", "Hoarder", "WhatDidYouDoThatFor", "Hunter", "HuntedBear", "Thickwood", "RuinedVillage", "ForeignStronghold", "LynxBanner"};
// Indexed by the Leaderboard value in the same way. The kWhat texts in SendScore follow this order
// too and must be changed along with it.
constexpr std::array<std::string_view, 5> kBoards{"Undefined", "TotalGlory", "CharacterGlory", "VictoryGlory", "DeathGlory"};

// One row of built-in text. The points are also the reward that Complete pays, so changing them
// changes the player's income and not only the wording.
struct LocalText {
  std::string_view title;
  std::string_view description;
  int points;
};

// The local description table, in value order from Mortality on.
constexpr std::array<LocalText, 33> kLocal{{
    {"Mortality", "Died.", 10},
    {"Learn to Fly", "Fell off a cliff.", 10},
    {"Victim of Stag Peak", "Died at Stag Peak.", 10},
    {"Smote His Ruin", "Throw an enemy down a cliff.", 10},
    {"Spartan", "Died 300 times.", 30},
    {"Survivor", "Survived to an old age.", 20},
    {"Family Man", "Died a married man.", 10},
    {"The Legend", "Died with Legendary Glory or better.", 20},
    {"Homeboy", "Upgraded Home.", 10},
    {"Santa Claus", "Bought a beard.", 10},
    {"Tribal King", "Became the King of Silver Valley.", 100},
    {"Brother-In-Law", "Sister got married to the man of her dreams.", 10},
    {"Ladies Man", "Got married to four different women.", 20},
    {"See Miklagard and Die", "Died after having seen Miklagard.", 10},
    {"Adulthood", "Reached level 4", 10},
    {"Mastery", "Reached Level 8.", 25},
    {"Stuff of Legends", "Reached level 13.", 50},
    {"Collector", "Got all the different combat style rewards.", 20},
    {"Flaming Passion", "Got the perk 'Flaming Passion'.", 20},
    {"For A Few Silver Coins", "Lived and died for Wealth.", 20},
    {"Vainglorious", "Lived and died for Pride.", 20},
    {"Tournament Veteran", "Won a Hard opponent in the Eternal Tournament.", 10},
    {"Tournament Champion", "Fought 100 opponents in the Eternal Tournament.", 40},
    {"Brother-Slayer", "Killed your brother.", 10},
    {"Rune-Singer", "Won the Shaman in a Rune-Singing Contest.", 10},
    {"Hoarder", "Died with 1000 Silver Coins.", 25},
    {"Why Did You Do That", "Got the perk 'For Spite'.", 20},
    {"Hunter", "Hunted.", 10},
    {"Bear Hunter", "Hunted the King of the Forest.", 20},
    {"Treasure Hunter", "Found the treasure of Thickwood.", 30},
    {"Reconstruction", "United the Ruined Village.", 50},
    {"Platformer", "Defeated Styrm the Gloomy.", 70},
    {"Lynx Banner", "Reclaimed the Lynx banner.", 25},
}};

// An empty optional means that the tables have not been read yet, which is how Ids decides whether
// to call ReadIds. The static inside the function is built at the first call, so it does not
// depend on the initialization order of other globals.
std::optional<SocialManager::IdTables>& IdsSlot() {
  static std::optional<SocialManager::IdTables> tables;
  return tables;
}

void DebugLine(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(line);
}

std::string Bool(bool b) { return b ? "True" : "False"; }

// Undefined, value 0, is refused. A negative value would turn into a very large one in the
// unsigned cast and fail the upper bound, so a single comparison covers both ends. ReportScores
// relies on this to keep the index into kWhat within its five places.
bool IsBoard(Leaderboard leaderboard) {
  const auto n = static_cast<std::size_t>(leaderboard);
  return n >= 1 && n < kBoards.size();
}

// Starts at 1, so the text "Undefined" is no board. Unlike ParseAchievement, it neither trims nor
// accepts numbers: the name must match exactly.
std::optional<Leaderboard> ParseBoard(std::string_view name) {
  for (std::size_t i = 1; i < kBoards.size(); ++i) {
    if (kBoards[i] == name) return static_cast<Leaderboard>(i);
  }
  return std::nullopt;
}

// The ids the game's services are set up with: "kelvard_" and the name in
// lower case with underscores; LadiesMan, BrotherSlayer and
// WhatDidYouDoThatFor have none on the phone's services.
SocialManager::IdTables BuiltInIds() {
  SocialManager::IdTables tables;
  // Every capital after the first character starts a new word, single letters included:
  // "LearnToFly" becomes "kelvard_learn_to_fly" and "ForAFewSilverCoins" becomes
  // "kelvard_for_a_few_silver_coins".
  const auto snake = [](std::string_view name) {
    std::string out = "kelvard_";
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      // The cast to unsigned char is required because isupper and tolower are undefined for
      // negative values, which a plain char may hold.
      if (std::isupper(static_cast<unsigned char>(c))) {
        if (i > 0) out += '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else {
        out += c;
      }
    }
    return out;
  };
  // Index 0 is Undefined and gets no id, so looking it up in these tables finds nothing.
  for (std::size_t i = 1; i < kNames.size(); ++i) {
    const auto a = static_cast<Achievement>(i);
    tables.achievementIdDict[a] = snake(kNames[i]);
    if (a != Achievement::LadiesMan && a != Achievement::BrotherSlayer && a != Achievement::WhatDidYouDoThatFor) {
      tables.achievementIdsGooglePlay[a] = snake(kNames[i]);
    }
  }
  for (std::size_t i = 1; i < kBoards.size(); ++i) {
    tables.leaderboardIdsGamecenter[static_cast<Leaderboard>(i)] = snake(kBoards[i]);
    tables.leaderboardIdsGooglePlay[static_cast<Leaderboard>(i)] = snake(kBoards[i]);
  }
  return tables;
}

// The fallback is all or nothing. If the resource is absent or is not an object, the built-in ids
// are used for all four tables; if it loads but lacks one of the keys, that table simply stays
// empty.
SocialManager::IdTables ReadIds() {
  SocialManager::IdTables tables;
  const auto json = platform::Resources::LoadJson("GameServices/ids");
  if (!json || !json->is_object()) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogWarning("GameServices/ids is missing: the built-in ids are used");
    return BuiltInIds();
  }
  // The presence of the key is tested first because the document is const here, and indexing a
  // const JSON object with an absent key is not allowed.
  const auto achievements = [&](const char* key, std::map<Achievement, std::string>& out) {
    if (!json->contains(key) || !(*json)[key].is_object()) return;
    for (const auto& [name, id] : (*json)[key].items()) {
      const auto a = ParseAchievement(name);
      // Keys may be names or numbers, since ParseAchievement takes both: "5" and "Spartan" fill
      // the same entry, and the later one wins. Unknown names, Undefined and ids that are not
      // strings are skipped without failing the rest.
      if (a && *a != Achievement::Undefined && id.is_string()) out[*a] = id.get<std::string>();
    }
  };
  const auto boards = [&](const char* key, std::map<Leaderboard, std::string>& out) {
    if (!json->contains(key) || !(*json)[key].is_object()) return;
    for (const auto& [name, id] : (*json)[key].items()) {
      if (const auto b = ParseBoard(name); b && id.is_string()) out[*b] = id.get<std::string>();
    }
  };
  achievements("achievementIdDict", tables.achievementIdDict);
  achievements("achievementIdsGooglePlay", tables.achievementIdsGooglePlay);
  boards("leaderboardIdsGamecenter", tables.leaderboardIdsGamecenter);
  boards("leaderboardIdsGooglePlay", tables.leaderboardIdsGooglePlay);
  return tables;
}

// Returns a copy, or nothing if the key is absent, so each caller chooses between an empty string
// and an empty optional.
template <class K>
std::optional<std::string> Entry(const std::map<K, std::string>& table, K key) {
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Rounds half to the even neighbour, as the platform's points are scaled.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

// The range check matters because ParseAchievement casts numbers as they come, so a value may lie
// outside kNames.
std::string_view ToString(Achievement value) {
  const int i = static_cast<int>(value);
  if (i < 0 || i >= static_cast<int>(kNames.size())) return "Unknown";
  return kNames[static_cast<std::size_t>(i)];
}

std::string_view ToString(Leaderboard value) {
  const int i = static_cast<int>(value);
  if (i < 0 || i >= static_cast<int>(kBoards.size())) return "Unknown";
  return kBoards[static_cast<std::size_t>(i)];
}

// Accepts both a number, as SaveCompleted writes it, and a name. The number is tried first, so "5"
// and " Spartan " both give Spartan. Only names are compared with kNames, with exact case; a
// number is cast as it is.
std::optional<Achievement> ParseAchievement(std::string_view text) {
  const std::string trimmed = text::Trim(text);
  if (const auto number = text::ParseInt(trimmed)) return static_cast<Achievement>(*number);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == trimmed) return static_cast<Achievement>(i);
  }
  return std::nullopt;
}

// These texts are compared letter by letter with the part ids given to ReportPartialAchievement
// and with those in the save. Rewording one would make a part that a player already holds stop
// counting towards Collector.
const std::array<std::string_view, 11>& SocialManager::collectorParts() {
  static constexpr std::array<std::string_view, 11> kParts{
      "First Blood", "Not Breaking a Sweat", "Quick Finish", "High Drama", "Unwounded", "Versatility",
      "A Good Bashing", "Aggression", "Accuracy", "Untouched", "A Mighty Blow"};
  return kParts;
}

// ---- id tables ------------------------------------------------------------------------------

const SocialManager::IdTables& SocialManager::Ids() {
  auto& slot = IdsSlot();
  // The resource is read once, at the first lookup, and the tables then stay until SetIds replaces
  // them. The returned reference points into the slot, so it must not be held across a call to
  // SetIds.
  if (!slot) slot = ReadIds();
  return *slot;
}

// Passing no tables empties the slot, and the next lookup reads the resource again. Descriptions
// that were already built keep the ids they were given.
void SocialManager::SetIds(std::optional<IdTables> tables) { IdsSlot() = std::move(tables); }

// An empty string means that the achievement has no id on the active interface, or that there is
// no interface. Complete and SendProgress both stop on it. With the built-in ids LadiesMan is such
// a case on Google Play, though it has an id on Game Center.
std::string SocialManager::GetAchievementId(Achievement achievement) {
  switch (activeInterface_) {
    case SocialInterface::GameCenter:
      return Entry(Ids().achievementIdDict, achievement).value_or("");
    case SocialInterface::GooglePlay:
      return Entry(Ids().achievementIdsGooglePlay, achievement).value_or("");
    default:
      return "";
  }
}

// Reverse lookup by a linear search. Every interface other than Google Play searches
// achievementIdDict, None included. If two achievements share an id, the one with the lower enum
// value is found, because the map is sorted by key.
Achievement SocialManager::GetAchievementByPlatformId(const std::string& platformId) {
  const auto& table =
      activeInterface_ == SocialInterface::GooglePlay ? Ids().achievementIdsGooglePlay : Ids().achievementIdDict;
  for (const auto& [achievement, id] : table) {
    if (id == platformId) return achievement;
  }
  return Achievement::Undefined;
}

// Translates in two steps, from the platform's id to the achievement and from there to its id in
// achievementIdDict. An unknown id becomes Undefined, for which neither ReadIds nor BuiltInIds
// adds an entry, so the result is then empty.
std::optional<std::string> SocialManager::GetAchievementIdFromPlarformId(const std::string& platformId) {
  return Entry(Ids().achievementIdDict, GetAchievementByPlatformId(platformId));
}

// Searches achievementIdDict whatever the active interface is, unlike GetAchievementByPlatformId.
Achievement SocialManager::GetAchievementById(const std::string& id) {
  for (const auto& [achievement, entry] : Ids().achievementIdDict) {
    if (entry == id) return achievement;
  }
  return Achievement::Undefined;
}

// Returns nothing both without an interface and for a board that has no id; SendScore turns that
// into an empty string.
std::optional<std::string> SocialManager::GetLeaderboardId(Leaderboard leaderboard) {
  switch (activeInterface_) {
    case SocialInterface::GameCenter:
      return Entry(Ids().leaderboardIdsGamecenter, leaderboard);
    case SocialInterface::GooglePlay:
      return Entry(Ids().leaderboardIdsGooglePlay, leaderboard);
    default:
      return std::nullopt;
  }
}

// The ids are those of the interface active at the time of the call, so a table built under one
// interface does not follow a later switch. Complete calls this again on Google Play to have the
// built-in points at hand after the service's descriptions have replaced the table.
std::vector<SocialManager::AchievementWrapper> SocialManager::MakeDescriptions() {
  std::vector<AchievementWrapper> table;
  table.reserve(kLocal.size());
  for (std::size_t i = 0; i < kLocal.size(); ++i) {
    // The offset of 1 skips Undefined: row 0 of kLocal is Mortality, value 1, and row 32 is
    // LynxBanner, value 33.
    const auto achievement = static_cast<Achievement>(i + 1);
    AchievementWrapper w;
    w.achievement = achievement;
    w.socialPlatformId = GetPlatformId(achievement);
    w.id = GetAchievementId(achievement);
    w.title = kLocal[i].title;
    w.achievedDescription = kLocal[i].description;
    w.unachievedDescription = kLocal[i].description;
    w.points = kLocal[i].points;
    table.push_back(std::move(w));
  }
  return table;
}

// ---- component life -------------------------------------------------------------------------

std::shared_ptr<platform::gameservices::IGameServices> SocialManager::Services() {
  return platform::gameservices::GameServices::Current();
}

void SocialManager::Awake() {
  instance_ = platform::Ref<SocialManager>(*this);
  SetLoginState(LoginState::Indetermined);
  // Set here as well as at start, so a report in the first frame finds them.
  if (!descriptionsSet_) {
    achievementsDescriptions_ = MakeDescriptions();
    descriptionsSet_ = true;
  }
}

void SocialManager::Start() {
  if (!descriptionsSet_) {
    achievementsDescriptions_ = MakeDescriptions();
    descriptionsSet_ = true;
  }
  // A list that is already present is left alone, because loading replaces both the completions
  // and the parts.
  if (!completedAchievements_) LoadCompletedV1();
}

void SocialManager::OnDestroy() {
  // The slot is emptied only if it still points to this object. If a newer manager has taken it in
  // its own Awake, destroying the older one must not unregister it.
  if (instance_.get() == this) instance_.Reset();
}

// ---- sign-in --------------------------------------------------------------------------------

void SocialManager::SetLoginState(LoginState state) {
  // Decided before the assignment, as it compares the new state with the old one. Only a real
  // change to In or Out is traced; Indetermined and repeated states are not.
  const bool traced = state != LoginState::Indetermined && state != loginState_;
  loginState_ = state;
  if (traced) platform::Trace::Line(std::string("game services: ") + (state == LoginState::In ? "In" : "Out"));
}

// The order of the tests matters: the services are asked only when there is a manager and an
// interface.
bool SocialManager::IsAuthenticated() {
  return Instance() && activeInterface_ != SocialInterface::None && Services()->IsAuthenticated();
}

std::optional<std::string> SocialManager::GetUsename() {
  if (!Instance() || activeInterface_ == SocialInterface::None) return std::nullopt;
  return Services()->UserName();
}

// Only starts the sign-in. The result arrives later in OnGameCenterUserAuthenticate or
// GoogleLoginCallback, so the login state must not be expected to have changed when this returns.
// Without an interface nothing happens.
void SocialManager::Login(bool silent) {
  platform::Debug::Log("SocialManager.Login");
  SocialManager* manager = Instance();
  if (!manager) return;
  if (activeInterface_ == SocialInterface::GameCenter) {
    DebugLine("Authenticating for GameCenter...");
    // The callback captures a Ref instead of the raw pointer, since the answer may come after the
    // manager has been destroyed. The other requests in this class that call back into the manager
    // follow the same pattern.
    platform::Ref<SocialManager> self(*manager);
    Services()->Authenticate([self](platform::gameservices::SignInStatus status) {
      if (SocialManager* m = self.get()) m->OnGameCenterUserAuthenticate(status == platform::gameservices::SignInStatus::Success);
    });
  } else if (activeInterface_ == SocialInterface::GooglePlay) {
    manager->LoginGooglePlay(silent);
  }
}

void SocialManager::LoginGooglePlay(bool /*silent*/) {
  DebugLine("Authenticating for Google Play...");
  // Leaving Out while the answer is awaited keeps ShowAchievements and ShowLeaderboards from
  // starting a second login, which they do only in that state.
  SetLoginState(LoginState::Indetermined);
  platform::Ref<SocialManager> self(*this);
  Services()->Authenticate([self](platform::gameservices::SignInStatus status) {
    if (SocialManager* m = self.get()) m->GoogleLoginCallback(status == platform::gameservices::SignInStatus::Success);
  });
}

void SocialManager::GoogleLoginCallback(bool success) {
  DebugLine("GoogleLoginCallback " + Bool(success));
  if (!success) {
    SetLoginState(LoginState::Out);
    platform::Debug::LogError(
        "Google login failed. If you are not running in an actual Android/iOS device, this is expected.");
    return;
  }
  if (const auto playerData = Player::GetPlayerData()) {
    // The display name stands in when the service gives an empty user name. Without player data
    // the name is not stored, but the login continues.
    const std::string user = Services()->UserName();
    playerData->userName = user.empty() ? Services()->DisplayName() : user;
  }
  SetLoginState(LoginState::In);
  platform::Ref<SocialManager> self(*this);
  Services()->LoadAchievementDescriptions([self](const std::optional<std::vector<AchievementDescription>>& d) {
    if (SocialManager* m = self.get()) m->OnLoadAchievementDescriptions(d);
  });
  Services()->LoadAchievements([self](const std::vector<AchievementProgress>& a) {
    if (SocialManager* m = self.get()) m->OnLoadAchievements(a);
  });
}

void SocialManager::OnGameCenterUserAuthenticate(bool success) {
  DebugLine("SocialManager authentication succes:" + Bool(success));
  SetLoginState(success ? LoginState::In : LoginState::Out);
  if (!success) {
    DebugLine("SocialManager authentication failed");
    return;
  }
  // Raised after the state has become In, so a listener that looks at it sees the finished login.
  LogInSucceeded.Raise();
  if (activeInterface_ == SocialInterface::GameCenter) {
    platform::Ref<SocialManager> self(*this);
    Services()->LoadAchievementDescriptions([self](const std::optional<std::vector<AchievementDescription>>& d) {
      if (SocialManager* m = self.get()) m->OnLoadAchievementDescriptions(d);
    });
    // The callback is empty, so on this path the loaded progress is not merged into
    // completedAchievements_; GoogleLoginCallback passes its answer to OnLoadAchievements instead.
    Services()->LoadAchievements({});
  }
}

// The state changes before LoggedOut is raised, so listeners already see Out. From then on
// ShowAchievements and ShowLeaderboards start a login instead of opening their view.
void SocialManager::LogOutGooglePlay() {
  DebugLine("Logging out");
  SetLoginState(LoginState::Out);
  platform::PlayerSettings::Save();
  LoggedOut.Raise();
}

void SocialManager::ShowAchievements() {
  DebugLine("Showing achievements, Instance==null " + Bool(Instance() == nullptr) +
            " IsAuthenticated: " + Bool(IsAuthenticated()) +
            " SocialInterface: " + std::to_string(static_cast<int>(activeInterface_)));
  if (!Instance()) return;
  // After a failed login or a logout, the request starts a sign-in and ends there; the view opens
  // only when asked for again once the player is signed in. While the state is Indetermined, the
  // services decide through IsAuthenticated.
  if (loginState_ == LoginState::Out) {
    Login(false);
  } else if (IsAuthenticated()) {
    Services()->ShowAchievementsUI();
  }
}

void SocialManager::ShowLeaderboards() {
  if (!Instance()) return;
  if (loginState_ == LoginState::Out) {
    Login(false);
  } else if (IsAuthenticated()) {
    Services()->ShowLeaderboardUI();
  }
}

// Both 0 and -1 count as success. A code not listed here is logged and becomes UnknownError, so
// the caller gets a status in every case.
SocialManager::PlayServiceStatus SocialManager::ToPlayServiceStatus(int code) {
  switch (code) {
    case 0:
    case -1:
      return PlayServiceStatus::Success;
    case 1:
      return PlayServiceStatus::ServiceMissing;
    case 2:
      return PlayServiceStatus::UpdateRequired;
    case 3:
      return PlayServiceStatus::ServiceDisabled;
    case 18:
      return PlayServiceStatus::ServiceUpdating;
    case 9:
      return PlayServiceStatus::ServiceInvalid;
    default:
      platform::Debug::LogError("Google Play return unknown error code " + std::to_string(code));
      return PlayServiceStatus::UnknownError;
  }
}

// ---- leaderboards ---------------------------------------------------------------------------

void SocialManager::ReportDeathScore(const std::string& /*bestCharacterName*/, const std::string& /*bestDeathName*/,
                                     int totalScore, int characterScore, int deathScore) {
  // The boards go in one call so that KeepMaxima can write their values together. TotalGlory is
  // sent as well but has no kept maximum, so a failed report of it is only logged.
  ReportScores({{Leaderboard::TotalGlory, totalScore},
                {Leaderboard::DeathGlory, deathScore},
                {Leaderboard::CharacterGlory, characterScore}});
}

void SocialManager::ReportWinScore(int winScore, int totalScore) {
  ReportScores({{Leaderboard::TotalGlory, totalScore}, {Leaderboard::VictoryGlory, winScore}});
}

void SocialManager::ReportScore(Leaderboard leaderboard, int score) { ReportScores({{leaderboard, score}}); }

// The members score and stored refer to the manager's own fields, so assigning through the result
// changes those fields even though the optional is const. The score is the best value awaiting
// confirmation, and stored is the value last handed to the settings under the key. TotalGlory and
// Undefined have no such record.
std::optional<SocialManager::KeptMaximum> SocialManager::MaximumOf(Leaderboard leaderboard) {
  switch (leaderboard) {
    case Leaderboard::CharacterGlory:
      return KeptMaximum{unreportedCharacterScore, "unreportedCharacterScore", storedCharacterScore_};
    case Leaderboard::VictoryGlory:
      return KeptMaximum{unreportedVictoryScore, "unreportedVictoryScore", storedVictoryScore_};
    case Leaderboard::DeathGlory:
      return KeptMaximum{unreportedDeathScore, "unreportedDeathScore", storedDeathScore_};
    default:
      return std::nullopt;
  }
}

// The maxima are kept before any report goes out, so a quit while the
// answers are awaited leaves them in the settings for a later attempt.
void SocialManager::ReportScores(std::initializer_list<BoardScore> scores) {
  SocialManager* manager = Instance();
  // Without an interface the scores are not kept either, so nothing is saved for a later attempt.
  if (!manager || activeInterface_ == SocialInterface::None) return;
  manager->KeepMaxima(scores);
  for (const BoardScore& s : scores) {
    // KeepMaxima skips Undefined by itself, but the sending needs this test.
    if (IsBoard(s.leaderboard)) manager->SendScore(s.leaderboard, s.score);
  }
}

// A death writes its boards' maxima in one commit, off the main thread, and
// only those that changed.
void SocialManager::KeepMaxima(std::initializer_list<BoardScore> scores) {
  std::vector<platform::PlayerSettings::IntSetting> changed;
  for (const BoardScore& s : scores) {
    const auto kept = MaximumOf(s.leaderboard);
    if (!kept) continue;
    // With 120 kept, a new 90 changes nothing and is not written, while a new 150 raises both
    // fields to 150 and adds one setting to the commit.
    kept->score = std::max(kept->score, s.score);
    if (kept->stored == kept->score) continue;
    kept->stored = kept->score;
    changed.push_back({kept->key, kept->score});
  }
  platform::PlayerSettings::SetIntsInBackground(changed);
}

// Called when a report succeeds. The settings are written only if they held something other than
// 0, and for TotalGlory the call has no effect.
void SocialManager::ClearMaximum(Leaderboard leaderboard) {
  const auto kept = MaximumOf(leaderboard);
  if (!kept) return;
  kept->score = 0;
  if (kept->stored == 0) return;
  kept->stored = 0;
  const platform::PlayerSettings::IntSetting cleared{kept->key, 0};
  platform::PlayerSettings::SetIntsInBackground({&cleared, 1});
}

void SocialManager::SendScore(Leaderboard leaderboard, int score) {
  platform::Ref<SocialManager> self(*this);
  Services()->ReportScore(score, GetLeaderboardId(leaderboard).value_or(""), [self, leaderboard, score](bool ok) {
    platform::Trace::Line("score: " + std::string(ToString(leaderboard)) + " " + std::to_string(score) + " " +
                          (ok ? "ok" : "failed"));
    if (ok) {
      // The maximum is cleared only on success and only while the manager lives. In the other
      // cases it stays in the settings, where GetUnreportedScores finds it.
      if (SocialManager* m = self.get()) m->ClearMaximum(leaderboard);
      static constexpr std::array<const char*, 5> kWhat{"", "Total score ", "Character score ", "Victory score ",
                                                        "Death score "};
      DebugLine(kWhat[static_cast<std::size_t>(leaderboard)] + std::to_string(score) + " reported successfully");
    } else if (leaderboard == Leaderboard::TotalGlory) {
      platform::Debug::LogWarning("The total glory score " + std::to_string(score) + " could not be reported");
    } else {
      DebugLine(leaderboard == Leaderboard::CharacterGlory ? "Failed to report character score"
                : leaderboard == Leaderboard::DeathGlory   ? "Failed to report death score"
                                                           : "Failed to report Vicory score");
    }
  });
}

void SocialManager::GetUnreportedScores() {
  SocialManager* manager = Instance();
  if (!manager) return;
  // TotalGlory is left out because it has no kept maximum; MaximumOf has a result for each of
  // these three, which is why it is used without a test. Both fields get the value read, so the
  // next KeepMaxima writes only what exceeds it. An absent setting counts as 0.
  for (const Leaderboard board : {Leaderboard::CharacterGlory, Leaderboard::DeathGlory, Leaderboard::VictoryGlory}) {
    const auto kept = manager->MaximumOf(board);
    kept->score = platform::PlayerSettings::GetInt(kept->key, 0);
    kept->stored = kept->score;
  }
}

// ---- achievements ---------------------------------------------------------------------------

bool SocialManager::IsAchievementCompleted(Achievement achievement) const {
  // Also false while the list has not been loaded, so a negative answer is final only after
  // loading. Complete therefore loads the list and asks again.
  return completedAchievements_ && std::find(completedAchievements_->begin(), completedAchievements_->end(),
                                             achievement) != completedAchievements_->end();
}

// The pointer leads into achievementsDescriptions_ and becomes invalid when
// OnLoadAchievementDescriptions replaces that table, so it should not be stored.
const SocialManager::AchievementWrapper* SocialManager::GetWrapper(Achievement achievement) const {
  for (const auto& w : achievementsDescriptions_) {
    if (w.achievement == achievement) return &w;
  }
  return nullptr;
}

void SocialManager::Complete(Achievement achievement) {
  if (!completedAchievements_) LoadCompletedV1();
  const std::string platformId = GetAchievementId(achievement);
  // Tested after the loading above, because the caller's own check may have run without a list. An
  // empty id, as with no interface, also ends here: the achievement is neither recorded nor paid.
  if (achievement == Achievement::Undefined || platformId.empty() || IsAchievementCompleted(achievement)) return;
  const auto description = std::find_if(achievementsDescriptions_.begin(), achievementsDescriptions_.end(),
                                         [&](const AchievementWrapper& w) { return w.socialPlatformId == platformId; });
  // Without a description there are no points to pay, so the achievement is not recorded and a
  // later report can still complete it.
  if (description == achievementsDescriptions_.end()) {
    DebugLine("No description found for " + std::string(ToString(achievement)));
    SaveCompleted();
    return;
  }
  int reward = description->points;
  // After sign-in the table holds the service's points. The built-in reward is preferred if a row
  // with that id is found; otherwise values from 500 up are divided by 100, so 2000 pays 20 while
  // 499 stays 499.
  if (activeInterface_ == SocialInterface::GooglePlay) {
    const auto local = MakeDescriptions();
    const auto match = std::find_if(local.begin(), local.end(), [&](const AchievementWrapper& w) {
      return description->id && w.socialPlatformId == *description->id;
    });
    if (match != local.end()) {
      reward = match->points;
    } else if (reward >= 500) {
      reward = RoundHalfEven(static_cast<float>(reward) * 0.01f);
    }
  }
  // Recorded before the payment, whose save then holds the completion too:
  // a crash in between cannot pay it twice.
  completedAchievements_->push_back(achievement);
  SaveCompleted();
  platform::Trace::Line("achievement: " + description->title + " +" + std::to_string(reward) + "\xE2\x82\xAC");
  Player::AddEpic(reward);
  ShowBanner(platformId);
  SaveCompleted();
}

void SocialManager::ShowBanner(const std::string& platformId) {
  const auto description = std::find_if(achievementsDescriptions_.begin(), achievementsDescriptions_.end(),
                                        [&](const AchievementWrapper& w) { return w.id && *w.id == platformId; });
  // The reward is already paid at this point, so a missing description costs the player only the
  // message.
  if (description == achievementsDescriptions_.end()) return;
  // An id of "kelvard_spartan" gives "Achievements/64/kelvard_spartan_64". If that texture does
  // not load, the message is still shown, with an empty image name.
  const std::string picture = "Achievements/64/" + *description->id + "_64";
  const std::string image = platform::Resources::LoadTexture(picture) ? picture : std::string();
  OverlayMessageManager::ShowMessage(description->title + " +" + std::to_string(description->points) + "\xE2\x82\xAC",
                                     description->achievedDescription, image);
}

void SocialManager::SendProgress(Achievement achievement, double progress) {
  const std::string platformId = GetAchievementId(achievement);
  if (platformId.empty()) return;
  const std::string name(ToString(achievement));
  DebugLine("Reporting progress of " + std::to_string(progress) + " for achievement " + name + "...");
  // Captures only copies and not the manager, so it needs no Ref and may run after the manager is
  // gone.
  auto answer = [progress, name, platformId](bool ok) {
    DebugLine(std::string(ok ? "Successfully reported progress of " : "Failed to report progress of ") +
              std::to_string(progress) + " for " + name);
    if (ok && progress >= 100.0) DebugLine("Achievement " + platformId + " completed");
  };
  // These two are counted in steps on Google Play: each call adds one and the percentage is not
  // sent. ReportAchievement must therefore be called exactly once for each counted event, or the
  // service's count drifts from the game's.
  if (activeInterface_ == SocialInterface::GooglePlay &&
      (achievement == Achievement::Spartan || achievement == Achievement::EternalTournamentChampion)) {
    Services()->IncrementAchievement(platformId, 1, answer);
  } else {
    Services()->ReportProgress(platformId, progress, answer);
  }
}

void SocialManager::ReportAchievement(Achievement achievement, double progress) {
  SocialManager* manager = Instance();
  if (!manager || achievement == Achievement::Undefined) return;
  // Completion does not depend on being signed in, and the check keeps a repeated report from
  // being paid again. The progress below is sent even for an achievement that is already complete.
  if (progress >= 100.0 && !manager->IsAchievementCompleted(achievement)) manager->Complete(achievement);
  if (activeInterface_ != SocialInterface::None && Services()->IsAuthenticated()) {
    manager->SendProgress(achievement, progress);
  }
}

void SocialManager::ReportPartialAchievement(Achievement achievement, const std::string& partId) {
  SocialManager* manager = Instance();
  // The parts must have been loaded, which Start takes care of through LoadCompletedV1; before
  // that the part is dropped.
  if (!manager || achievement == Achievement::Undefined || !manager->completedParts_) return;
  auto& parts = *manager->completedParts_;
  // Parts of all achievements share one list without a note of which one they belong to, so the
  // ids must be distinct across achievements. A part already held is not added or saved again.
  if (std::find(parts.begin(), parts.end(), partId) == parts.end()) {
    parts.push_back(partId);
    manager->SavePartials();
  }
  if (achievement != Achievement::Collector) {
    DebugLine("Part " + partId + " added for " + std::string(ToString(achievement)));
    return;
  }
  // Runs even when the part was not new, so a full set whose completion was not recorded earlier
  // gets another chance. Order and additional parts in the list do not matter.
  const bool all = std::all_of(collectorParts().begin(), collectorParts().end(), [&](std::string_view needed) {
    return std::find(parts.begin(), parts.end(), needed) != parts.end();
  });
  if (all) {
    ReportAchievement(Achievement::Collector, 100.0);
    DebugLine("Part " + partId + " added for " + std::string(ToString(achievement)) + ", achievement completed.");
  } else {
    DebugLine("Part " + partId + " added for " + std::string(ToString(achievement)));
  }
}

// Each condition is tested on its own, so one death can complete several achievements.
// ReportAchievement pays only the first time, which is why Mortality can be reported at every
// death. Spartan moves one step per call on Google Play, so this must run once per death.
void SocialManager::CheckDeathAchievements() {
  const auto career = Player::GetCareerData();
  if (!Instance() || !career) return;
  if (Player::HasMemory("TRIBAL_KING")) ReportAchievement(Achievement::TribalKing, 100.0);
  if (Player::HasMemory("MIKLAGARD")) ReportAchievement(Achievement::SeeMiklagardAndDie, 100.0);
  const auto playerData = Player::GetPlayerData();
  const auto character = Player::GetCharacterData();
  // A death outside an adventure has no last choice to look up: the search
  // for one would read every adventure of the game.
  if (playerData && character && playerData->HasLastChoice()) {
    if (const auto choice =
            AdventureFactory::GetChoice(playerData->lastAdventureId, playerData->lastScreen, playerData->lastChoice)) {
      const auto cause = AutomaticPerkManager::GetCausePerkId(character->perks, choice->tags);
      if (cause == "for_wealth") ReportAchievement(Achievement::ForAFewSilverCoins, 100.0);
      if (cause == "for_pride") ReportAchievement(Achievement::Vainglorious, 100.0);
    }
  }
  if (career->money >= 1000) ReportAchievement(Achievement::Hoarder, 100.0);
  ReportAchievement(Achievement::Mortality, 100.0);
  const auto* player = Player::Instance();
  const int deaths = player && player->totalStats ? player->totalStats->deaths : 0;
  // Turns the count into a percentage of 300 deaths: 150 gives 50, 299 gives about 99.67 and 300
  // gives exactly 100. Dividing by 3.0 keeps the fraction, which integer division would cut off.
  // Missing statistics count as 0 deaths.
  ReportAchievement(Achievement::Spartan, deaths / 3.0);
  if (Player::HasTag(Adventure::Tag::Married)) ReportAchievement(Achievement::FamilyMan, 100.0);
  if (Glory::GetGloryLevel(career->glory) >= 6) ReportAchievement(Achievement::TheLegend, 100.0);
  // Depends on the scene that is active now, so the check has to run before the game leaves the
  // arena.
  if (platform::SceneManager::GetActiveScene().name == "Arena-Hillfort") {
    ReportAchievement(Achievement::VictimOfStagPeak, 100.0);
  }
}

void SocialManager::ResetAchievements() {
  SocialManager* manager = Instance();
  if (!manager) return;
  // The lists are emptied but stay present, so they still count as loaded and Complete does not
  // read the old ones back. The texts in the save are untouched here and change at the next
  // SaveCompleted or SavePartials.
  if (manager->completedAchievements_) manager->completedAchievements_->clear();
  if (manager->completedParts_) manager->completedParts_->clear();
}

// Copies the two texts from the settings into the save record, from which LoadCompletedV2 reads
// them. Absent settings overwrite the record's fields with empty text, and lists already in memory
// are not refreshed.
void SocialManager::MigrateSaveManager() {
  const auto save = SaveManager::LocalSave();
  save->completedAchievements = platform::PlayerSettings::GetString("completedAchievements", "");
  save->completedAchievementParts = platform::PlayerSettings::GetString("completedAchievementsParts", "");
}

void SocialManager::OnLoadAchievementDescriptions(const std::optional<std::vector<AchievementDescription>>& d) {
  // No delivery keeps the present table, while an empty delivery replaces it with an empty one.
  if (!d) return;
  std::vector<AchievementWrapper> table;
  for (const auto& delivered : *d) {
    AchievementWrapper w;
    w.socialPlatformId = delivered.id;
    w.achievement = GetAchievementByPlatformId(delivered.id);
    w.id = GetAchievementIdFromPlarformId(delivered.id);
    w.title = delivered.title;
    w.achievedDescription = delivered.achievedDescription;
    w.unachievedDescription = delivered.unachievedDescription;
    w.hidden = delivered.hidden;
    w.points = delivered.points;
    table.push_back(std::move(w));
  }
  // The whole table is exchanged, not merged: an achievement the service did not deliver has no
  // description afterwards, and Complete will not record it.
  achievementsDescriptions_ = std::move(table);
  descriptionsSet_ = true;
}

// Brings both sides together. Completions known to the service are added locally without reward or
// banner, and then each local completion is sent back as 100 percent, which delivers those reached
// while signed out.
void SocialManager::OnLoadAchievements(const std::vector<AchievementProgress>& achievements) {
  if (!completedAchievements_) LoadCompletedV1();
  if (!completedAchievements_) completedAchievements_.emplace();
  for (const auto& delivered : achievements) {
    // Partial progress from the service is ignored; only finished achievements are taken over.
    if (!delivered.completed) continue;
    const Achievement a = GetAchievementById(delivered.id);
    if (a == Achievement::Undefined || IsAchievementCompleted(a)) continue;
    completedAchievements_->push_back(a);
    DebugLine("Achievement " + delivered.id + " completion loaded from achievement backend.");
  }
  for (const Achievement a : *completedAchievements_) {
    const std::string id = GetPlatformId(a);
    if (!id.empty()) Services()->ReportProgress(id, 100.0, {});
  }
  SaveCompleted();
}

void SocialManager::OnResetAchievements(bool success) { DebugLine("Achievements RESET: " + Bool(success)); }

void SocialManager::LoadCompleted(const std::optional<std::string>& completedText,
                                  const std::optional<std::string>& partsText) {
  // Both lists are replaced and present from here on, even when there is no text. The duplicate
  // check below needs this, since it searches the list while it is being filled.
  completedAchievements_.emplace();
  completedParts_.emplace();
  DebugLine("Loading completed achievements from " + completedText.value_or(""));
  if (completedText) {
    for (const auto& entry : text::Split(*completedText, ";", /*dropEmpty=*/true)) {
      const auto achievement = ParseAchievement(entry);
      // The text "5;5;Spartan;" yields a single Spartan, and the save that follows rewrites it as
      // "5". Entries that cannot be parsed are dropped.
      if (achievement && !IsAchievementCompleted(*achievement)) completedAchievements_->push_back(*achievement);
    }
    SaveCompleted();
  }
  if (partsText) {
    for (auto& part : text::Split(*partsText, ";", /*dropEmpty=*/true)) completedParts_->push_back(std::move(part));
  }
}

// Reads the texts from the current save record; LoadCompletedV1 gets them by key through
// SaveManager::GetString. Both end in LoadCompleted and replace what is in memory.
void SocialManager::LoadCompletedV2() {
  const auto save = SaveManager::LocalSave();
  LoadCompleted(save->completedAchievements, save->completedAchievementParts);
}

void SocialManager::LoadCompletedV1() {
  const auto parts = SaveManager::GetString(Datastore::PlayerData, "completedAchievementsParts");
  LoadCompleted(SaveManager::GetString(Datastore::PlayerData, "completedAchievements"), parts);
  // The parts move into the current record too, or the next load would find none.
  if (parts) SavePartials();
}

// Writes the enum numbers in the order of completion: Mortality followed by Spartan gives "1;5". A
// list that was never loaded is written as empty text, so callers load it first. Only the field of
// the save record is set here.
void SocialManager::SaveCompleted() {
  std::vector<std::string> numbers;
  if (completedAchievements_) {
    for (Achievement a : *completedAchievements_) numbers.push_back(std::to_string(static_cast<int>(a)));
  }
  const std::string textValue = text::Join(numbers, ";");
  DebugLine("Saving completed achievements as " + textValue);
  SaveManager::LocalSave()->completedAchievements = textValue;
}

// The parts are joined by semicolons and split at them again when loaded, so a part id must not
// contain one.
void SocialManager::SavePartials() {
  SaveManager::LocalSave()->completedAchievementParts = completedParts_ ? text::Join(*completedParts_, ";") : "";
}

}  // namespace kelvard
