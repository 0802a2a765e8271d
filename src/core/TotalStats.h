/*
 * Declares the running totals that the game keeps across lives, together with their JSON
 * conversion. The members are public and start at usable defaults, so a new object is a valid
 * empty record.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Clan.h"
#include "core/Religion.h"
#include "platform/json/Json.h"

namespace kelvard {

class CareerData;
class CharacterData;
class LegacySaveReader;

// Statistics over all lives.
class TotalStats {
 public:
  int sessionCount = 0;
  int gamesStarted = 0;
  int deaths = 0;
  int fights = 0;
  int victories = 0;
  int epicPointsSpent = 0;
  int moneySpent = 0;
  int totalGlory = 0;
  int moneyTakenToGrave = 0;
  int bestCareerGlory = 0;
  // Starts at 1, unlike the counters around it.
  int maxLevel = 1;
  int eternalTournamentCount = 0;
  int bestDeath = 0;
  int bestWin = 0;
  int saveCount = 0;
  int adventureRefreshCount = 0;
  std::string bestCharacter;
  std::string bestCharacterDeath;
  // The four count lists are indexed by the numeric value of the clan or religion and start with
  // one zero for each. The sizes matter to GetLegacy, which fills only entries that exist.
  std::vector<int> charactersClan = std::vector<int>(kClanCount, 0);
  std::vector<int> charactersReligion = std::vector<int>(kReligionCount, 0);
  std::vector<int> defeatedClans = std::vector<int>(kClanCount, 0);
  std::vector<int> defeatedReligions = std::vector<int>(kReligionCount, 0);
  std::vector<std::string> purchases;

  void AddCharacter(const CharacterData& character);
  void AddVictory(int glory);
  // The death of the current character (Player::GetCharacterData).
  void AddDeath(CareerData& career, int deathGlory);
  // The career's life title is computed for the given character when it has none yet.
  void AddDeath(CareerData& career, const CharacterData& character, int deathGlory);

  static std::shared_ptr<TotalStats> LoadSyncV1();
  static std::shared_ptr<TotalStats> GetLegacy(const LegacySaveReader& reader);

  // Compares every member, so a field added later takes part without a change here.
  bool operator==(const TotalStats&) const = default;
};

void to_json(platform::Json& j, const TotalStats& t);
void from_json(const platform::Json& j, TotalStats& t);

}  // namespace kelvard
