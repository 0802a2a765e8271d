/*
 * Keeps the list of generated opponents and moves it in and out of saved games. Opponents() is the
 * way in: it fills the list on first use, and GetOpponent then searches it before asking the
 * generator for a new record. The three loaders all end in FillFrom, which replaces the whole list
 * and applies the size limit.
 */
#include "career/GenericOpponent.h"

#include <algorithm>
#include <string>

#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"

namespace kelvard {

std::vector<OpponentContainer>& GenericOpponent::Opponents() {
  if (!_opponents) LoadSyncV1();
  return *_opponents;
}

std::shared_ptr<CharacterData> GenericOpponent::GetOpponent(int adventureId, const CharacterData& baseData) {
  auto& cache = Opponents();
  for (auto& entry : cache) {
    // An entry without a record does not match; a new one is then put in front of it and found
    // first from then on.
    if (entry.baseName == baseData.name && entry.adventureId == adventureId && entry.data) {
      entry.data->AutoSelectEquipment();
      return entry.data;
    }
  }
  auto generated = GetGenericCharacterData(baseData);
  cache.insert(cache.begin(), OpponentContainer(adventureId, baseData.name, generated));
  return generated;
}

void GenericOpponent::AddOpponentToList(OpponentContainer container) {
  auto& cache = Opponents();
  cache.insert(cache.begin(), std::move(container));
}

void GenericOpponent::RemoveOpponent(const CharacterData* data) {
  // A cache that was never made holds nothing to remove, so it is not loaded for this.
  if (!_opponents || !data) return;
  auto& cache = *_opponents;
  auto it = std::find_if(cache.begin(), cache.end(), [data](const OpponentContainer& c) { return c.data.get() == data; });
  if (it != cache.end()) cache.erase(it);
}

void GenericOpponent::RemoveOpponent(const std::shared_ptr<CharacterData>& data) { RemoveOpponent(data.get()); }

// Leaves an empty cache in being, so nothing is read again; after Reset the next use loads the
// older record once more.
void GenericOpponent::ClearOpponents() { Opponents().clear(); }

std::optional<OpponentContainerList> GenericOpponent::GetData() {
  if (!_opponents) return std::nullopt;
  return OpponentContainerList{*_opponents};
}

void GenericOpponent::FillFrom(const std::vector<OpponentContainer>& source) {
  // Copy first: the source may be the cache's own saved form.
  const std::size_t count = std::min(source.size(), kMaxLoadedOpponents);
  std::vector<OpponentContainer> loaded(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
  // Works on the member directly: going through Opponents() here would call LoadSyncV1 and come
  // back without end.
  if (!_opponents) _opponents.emplace();
  *_opponents = std::move(loaded);
}

void GenericOpponent::LoadSyncV2() { FillFrom(SaveManager::LocalSave()->opponents.opponents); }

void GenericOpponent::LoadSyncV1() {
  const auto older = SaveManager::GetSerializable<OpponentContainerList>("Opponents");
  FillFrom(older ? older->opponents : std::vector<OpponentContainer>{});
}

void GenericOpponent::GetLegacy(const LegacySaveReader& reader) {
  std::vector<OpponentContainer> loaded;
  for (std::size_t i = 0; i < kMaxLoadedOpponents; ++i) {
    const std::string n = std::to_string(i);
    // A gap in the numbering is skipped, and later slots are still read.
    if (!reader.HasString("characterdata-genericopponent_" + n)) continue;
    loaded.emplace_back(reader.GetInt("genericopponent-adventureid_" + n), reader.GetString("genericopponent-basename_" + n),
                        CharacterData::GetByIdLegacy("genericopponent_" + n, reader));
  }
  FillFrom(loaded);
}

void GenericOpponent::Reset() { _opponents.reset(); }

}  // namespace kelvard
