#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/GenericOpponentData.h"
#include "career/OpponentContainer.h"
#include "career/OpponentContainerList.h"
#include "core/Gender.h"
#include "core/Religion.h"

namespace kelvard {

class CharacterData;
class LegacySaveReader;

// Generated opponents and their cache. The cache keeps every opponent under
// (template name, adventure id), newest first, so that an opponent stays the
// same from the pre-fight screen to the arena and across a restart.
//
// Generation is deterministic: every random step seeds a generator of its own
// from the record's id, the template's name and the lifetime victories, so the
// same template met at the same progress is the same opponent in every run.
class GenericOpponent {
 public:
  // What a generation reads of the player's progress.
  struct PlayerProgress {
    int tier = 1;       // tier of the player's current character
    int level = 0;      // its level
    int victories = 0;  // lifetime victories of the local save
    // The current character's and the local save's (tier 1, level 0 without a character).
    static PlayerProgress Current();
  };

  // The first-name and nickname tables; built once, never changed.
  struct NameTables {
    std::vector<std::string> genericNamesChristianMale, genericNamesChristianFemale;
    std::vector<std::string> genericNamesPaganMale, genericNamesPaganFemale;
    std::vector<std::string> genericNamesWorldlyMale, genericNamesWorldlyFemale;
    std::vector<std::string> genericNamesForeignMale, genericNamesForeignFemale;
    std::vector<std::string> nicksPlace;
    std::vector<std::string> nicksRandomMale, nicksRandomFemale, nicksRandomGenderless;
    // Given only to some opponents of level 13.
    std::string specialNameMale, specialNameFemale;
  };
  static const NameTables& Names();

  // ---- the generator ----
  // A new opponent made from a template's base record (its id and token name).
  static std::shared_ptr<CharacterData> GetGenericCharacterData(const CharacterData& baseData);
  static std::shared_ptr<CharacterData> GetGenericCharacterData(const CharacterData& baseData,
                                                                const PlayerProgress& progress);
  // The seed of one random step; raises the record's id by 1. Without a
  // victory count the local save's is read.
  static int GenerateKey(CharacterData& record, std::optional<int> victories = std::nullopt);
  // The text hash in the keys: FNV-1a, the same in every run.
  static int HashText(std::string_view text);
  // Sets the record's level for the band at the player's tier; returns the building factor.
  static double SetLevel(GenericOpponentData::Difficulty band, int playerTier, CharacterData& record,
                         std::optional<int> victories = std::nullopt);
  // Whether a word of a token name changes what the generator makes.
  static bool ReadsWord(const std::string& word);
  // The default buildings and about buildingFactor times a tier factor more.
  static void SetHomeUpgrades(CharacterData& record, double buildingFactor);

  // ---- names ----
  static std::string GetRandomGenericName(CharacterData& record, std::optional<int> victories = std::nullopt);
  // The nickname, or the empty text.
  static std::string GetNickName(CharacterData& record, std::optional<int> victories = std::nullopt);
  // A first name for a new character of that faith and gender.
  static std::string GetRandomName(Religion religion, Gender gender, int seed);
  // The same with the worldly tables and a seed from the cosmetic stream.
  static std::string GetRandomName(Gender gender);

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
