/*
 * Counts events over all lives and carries the totals between memory, JSON and older saves. The
 * Add methods change only the objects in memory; storing the result is left to the caller.
 * LoadSyncV1 takes a whole serialized object from SaveManager, while GetLegacy collects single
 * values by key from a LegacySaveReader, and both return a new object that is never null. A field
 * added to the class needs a line in both to_json and from_json to survive a save.
 */
#include "core/TotalStats.h"

#include <algorithm>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/LegacySaveReader.h"
#include "core/Player.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "rules/LifeTitleFactory.h"

namespace kelvard {
namespace {

// Grows the list when the index lies past its end: index 6 in a list of 4 makes it 7 long, with
// zeros in the gap and a 1 at the end. A negative index is not counted.
void CountAt(std::vector<int>& counts, int index) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (counts.size() < i + 1) counts.resize(i + 1, 0);
  ++counts[i];
}

void FillCounts(const std::string& textList, std::vector<int>& counts) {
  if (textList.empty()) return;
  // Empty pieces are kept because a piece's position is its index. "3;;5" sets the first three
  // counts to 3, 0 and 5; dropping the gap would move the 5 to the second place.
  const auto pieces = text::Split(textList, ";", /*dropEmpty=*/false);
  // The list keeps its size: surplus pieces are ignored, and counts without a piece keep the value
  // they had.
  for (std::size_t i = 0; i < pieces.size() && i < counts.size(); ++i) {
    counts[i] = text::ParseInt(pieces[i]).value_or(0);
  }
}

}  // namespace

void TotalStats::AddCharacter(const CharacterData& character) {
  ++gamesStarted;
  CountAt(charactersClan, static_cast<int>(character.clan));
  CountAt(charactersReligion, static_cast<int>(character.religion));
}

// A victory also counts as a fight, as a death does in AddDeath, so the caller must not count the
// fight separately.
void TotalStats::AddVictory(int glory) {
  ++fights;
  ++victories;
  bestWin = std::max(bestWin, glory);
}

void TotalStats::AddDeath(CareerData& career, int deathGlory) {
  const auto character = Player::GetCharacterData();
  // Without a current character the death still counts, with a default CharacterData supplying the
  // name and the basis for the title.
  AddDeath(career, character ? *character : CharacterData{}, deathGlory);
}

void TotalStats::AddDeath(CareerData& career, const CharacterData& character, int deathGlory) {
  ++deaths;
  ++fights;
  moneyTakenToGrave += career.money;
  // The text "LifeTitle" is treated like an empty title. The computed title is written into the
  // caller's career, and this has to happen before the label below is built from it.
  if (career.title.title.empty() || career.title.title == "LifeTitle") {
    career.title = LifeTitleFactory::GetTitle(career, character);
  }
  const std::string label = character.name + " " + career.title.title;
  // Equal glory replaces the name: the later life wins a tie.
  if (career.glory >= bestCareerGlory) bestCharacter = label;
  // The maximum is raised only after the comparison above, which needs the old best. With a best
  // of 500, a career of 500 replaces the name and leaves the number, and one of 499 changes
  // neither. The death record below follows the same order but is judged by deathGlory, so the two
  // names can belong to different lives.
  bestCareerGlory = std::max(bestCareerGlory, career.glory);
  if (deathGlory >= bestDeath) bestCharacterDeath = label;
  bestDeath = std::max(bestDeath, deathGlory);
}

// When SaveManager returns no object, the result is a fresh one with the default values, so
// callers need no null check.
std::shared_ptr<TotalStats> TotalStats::LoadSyncV1() {
  auto data = SaveManager::GetSerializable<TotalStats>("TotalStats");
  return data ? std::make_shared<TotalStats>(std::move(*data)) : std::make_shared<TotalStats>();
}

// The keys are literal names in the old save and have to stay as spelled, including the capitals
// in "eternalTournamentCount". sessionCount, saveCount, adventureRefreshCount and purchases are
// not read and keep their defaults.
std::shared_ptr<TotalStats> TotalStats::GetLegacy(const LegacySaveReader& reader) {
  auto t = std::make_shared<TotalStats>();
  t->gamesStarted = reader.GetInt("totalstats_gamesstarted");
  t->deaths = reader.GetInt("totalstats_deaths");
  t->fights = reader.GetInt("totalstats_fights");
  t->victories = reader.GetInt("totalstats_victories");
  t->epicPointsSpent = reader.GetInt("totalstats_epicpointsspent");
  t->moneySpent = reader.GetInt("totalstats_moneyspent");
  t->moneyTakenToGrave = reader.GetInt("totalstats_moneytakentograve");
  t->totalGlory = reader.GetInt("totalstats_totalglory");
  t->bestCareerGlory = reader.GetInt("totalstats_bestcareerglory");
  t->maxLevel = reader.GetInt("totalstats_maxlevel");
  t->eternalTournamentCount = reader.GetInt("totalstats_eternalTournamentCount");
  t->bestDeath = reader.GetInt("totalstats_bestdeath");
  t->bestWin = reader.GetInt("totalstats_bestwin");
  t->bestCharacter = reader.GetString("totalstats_bestcharacter");
  t->bestCharacterDeath = reader.GetString("totalstats_bestcharacterdeath");
  FillCounts(reader.GetString("totalstats_defeatedclans"), t->defeatedClans);
  FillCounts(reader.GetString("totalstats_defeatedreligions"), t->defeatedReligions);
  FillCounts(reader.GetString("totalstats_charactersclan"), t->charactersClan);
  FillCounts(reader.GetString("totalstats_charactersreligion"), t->charactersReligion);
  return t;
}

void to_json(platform::Json& j, const TotalStats& t) {
  // Starts from an empty object, so anything j held before is gone.
  j = platform::Json::object();
  j["sessionCount"] = t.sessionCount;
  j["gamesStarted"] = t.gamesStarted;
  j["deaths"] = t.deaths;
  j["fights"] = t.fights;
  j["victories"] = t.victories;
  j["epicPointsSpent"] = t.epicPointsSpent;
  j["moneySpent"] = t.moneySpent;
  j["totalGlory"] = t.totalGlory;
  j["moneyTakenToGrave"] = t.moneyTakenToGrave;
  j["bestCareerGlory"] = t.bestCareerGlory;
  j["maxLevel"] = t.maxLevel;
  j["eternalTournamentCount"] = t.eternalTournamentCount;
  j["bestDeath"] = t.bestDeath;
  j["bestWin"] = t.bestWin;
  j["saveCount"] = t.saveCount;
  j["adventureRefreshCount"] = t.adventureRefreshCount;
  j["bestCharacter"] = t.bestCharacter;
  j["bestCharacterDeath"] = t.bestCharacterDeath;
  j["charactersClan"] = t.charactersClan;
  j["charactersReligion"] = t.charactersReligion;
  j["defeatedClans"] = t.defeatedClans;
  j["defeatedReligions"] = t.defeatedReligions;
  j["purchases"] = t.purchases;
}

// The keys must match those of to_json letter for letter, since nothing else ties a stored value
// to its field.
void from_json(const platform::Json& j, TotalStats& t) {
  using platform::json::Read;
  Read(j, "sessionCount", t.sessionCount);
  Read(j, "gamesStarted", t.gamesStarted);
  Read(j, "deaths", t.deaths);
  Read(j, "fights", t.fights);
  Read(j, "victories", t.victories);
  Read(j, "epicPointsSpent", t.epicPointsSpent);
  Read(j, "moneySpent", t.moneySpent);
  Read(j, "totalGlory", t.totalGlory);
  Read(j, "moneyTakenToGrave", t.moneyTakenToGrave);
  Read(j, "bestCareerGlory", t.bestCareerGlory);
  Read(j, "maxLevel", t.maxLevel);
  Read(j, "eternalTournamentCount", t.eternalTournamentCount);
  Read(j, "bestDeath", t.bestDeath);
  Read(j, "bestWin", t.bestWin);
  Read(j, "saveCount", t.saveCount);
  Read(j, "adventureRefreshCount", t.adventureRefreshCount);
  Read(j, "bestCharacter", t.bestCharacter);
  Read(j, "bestCharacterDeath", t.bestCharacterDeath);
  Read(j, "charactersClan", t.charactersClan);
  Read(j, "charactersReligion", t.charactersReligion);
  Read(j, "defeatedClans", t.defeatedClans);
  Read(j, "defeatedReligions", t.defeatedReligions);
  Read(j, "purchases", t.purchases);
}

}  // namespace kelvard
