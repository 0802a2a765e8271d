#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "career/OpponentContainer.h"
#include "career/OpponentContainerList.h"

namespace kelvard {

class CharacterData;
class LegacySaveReader;

// Generated opponents and their cache. The cache keeps every opponent under
// (template name, adventure id), newest first, so that an opponent stays the
// same from the pre-fight screen to the arena and across a restart.
class GenericOpponent {
 public:
  // At most this many cached opponents come back from a saved game.
  static constexpr std::size_t kMaxLoadedOpponents = 6;

  // The cache; read from the older cloud record the first time.
  static std::vector<OpponentContainer>& Opponents();

  // The cached opponent for (template name, adventure id), its worn items
  // chosen again; otherwise a new record, cached at the front.
  static std::shared_ptr<CharacterData> GetOpponent(int adventureId, const CharacterData& baseData);
  static void AddOpponentToList(OpponentContainer container);
  // Removes the first entry holding this very record (not an equal one).
  static void RemoveOpponent(const std::shared_ptr<CharacterData>& data);
  static void RemoveOpponent(const CharacterData* data);
  static void ClearOpponents();
  // A list holding the cache's entries; none while the cache was never made.
  static std::optional<OpponentContainerList> GetData();

  static void LoadSyncV2();
  static void LoadSyncV1();
  static void GetLegacy(const LegacySaveReader& reader);

  // Forgets the cache entirely (a new run).
  static void Reset();

 private:
  static void FillFrom(const std::vector<OpponentContainer>& source);
  static inline std::optional<std::vector<OpponentContainer>> _opponents;
};

}  // namespace kelvard
