/*
 * Defines the account-wide record with epic points, default names and the place to resume at,
 * together with its JSON functions. The member initialisers are the state of a new account, and
 * the loaders start from them too. Values are public and changed directly, except that names can
 * also be reached by religion and gender.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/CombatStats.h"
#include "core/EnumName.h"
#include "core/Gender.h"
#include "core/Religion.h"
#include "platform/json/Json.h"

namespace kelvard {

class LegacySaveReader;

// The account-wide player record, kept across lives.
class PlayerData {
 public:
  // The numbers are stored in saves and also index the names in ToString, so new values belong at
  // the end.
  enum class State : int {
    GameOver = 0,
    Home = 1,
    Adventure = 2,
    CombatIntro = 3,
    Combat = 4,
    CombatOutro = 5,
    Funeral = 6,
    Levelup = 7,
    Aging = 8,
  };

  // Names used until the player chooses others; the fields below start with them.
  static constexpr const char* constNameChristianMale = "Matthew";
  static constexpr const char* constNamePaganMale = "Morningthaw";
  static constexpr const char* constNameWorldlyMale = "Masa";
  static constexpr const char* constNameChristianFemale = "Mary";
  static constexpr const char* constNamePaganFemale = "Winterberry";
  static constexpr const char* constNameWorldlyFemale = "Maija";
  // The resume position's "no screen".
  static constexpr int kNoScreen = -10;

  // A new account starts with 200 points. GetLegacy replaces this with the old save's number.
  int epicPoints = 200;
  std::string defaultNameChristianMale = constNameChristianMale;
  std::string defaultNamePaganMale = constNamePaganMale;
  std::string defaultNameWorldlyMale = constNameWorldlyMale;
  std::string defaultNameChristianFemale = constNameChristianFemale;
  std::string defaultNamePaganFemale = constNamePaganFemale;
  std::string defaultNameWorldlyFemale = constNameWorldlyFemale;
  // Together with lastChoice, lastAdventureId and playerState this records where to resume.
  int lastScreen = 0;
  int lastChoice = 0;
  int lastAdventureId = 0;
  bool enableCombatInfo = false;
  std::string userName;
  State playerState = State::GameOver;
  std::string customLeaderboardId;
  Gender preferredGender = Gender::Male;
  // Not saved; nothing uses it.
  std::shared_ptr<CombatStats> combatStats;

  const std::string& GetDefaultName(Religion religion, Gender gender) const;
  void SetDefaultName(const std::string& name, Religion religion, Gender gender);

  // True when lastChoice names a choice: 0 or less means none.
  bool HasLastChoice() const { return lastChoice > 0; }

  static std::shared_ptr<PlayerData> LoadSyncV1();
  static std::shared_ptr<PlayerData> GetLegacy(const LegacySaveReader& reader);

 private:
  std::string& NameSlot(Religion religion, Gender gender);
};

inline constexpr std::string_view ToString(PlayerData::State value) {
  // The order must match State, because the value is the index: Combat is 4 and finds the fifth
  // name.
  constexpr std::array<std::string_view, 9> kNames{"GameOver",    "Home",    "Adventure", "CombatIntro", "Combat",
                                                   "CombatOutro", "Funeral", "Levelup",   "Aging"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

void to_json(platform::Json& j, const PlayerData& p);
void from_json(const platform::Json& j, PlayerData& p);

}  // namespace kelvard
