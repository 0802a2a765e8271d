#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clan.h"
#include "core/Gender.h"
#include "core/Personality.h"
#include "core/Religion.h"
#include "platform/json/Json.h"

namespace kelvard {

class CharacterData;

// One template of generated opponents. Past the template asset it is known
// only by its id and its token name ("_medium_pagan_bear_warrior"), which the
// generator reads back word by word.
class GenericOpponentData {
 public:
  enum class Difficulty : int { Undefined = 0, Random = 1, Easy = 2, Medium = 3, Hard = 4 };
  enum class DifferenceToPlayer : int { Undefined = 0, Different = 1 };
  enum class AgeModifier : int { Undefined = 0, Young = 1, Old = 2 };
  enum class Faction : int { None = 0, Wildling = 1 };
  enum class Alignment : int { None = 0, Good = 1, Evil = 2 };

  int id = 0;
  Difficulty difficulty = Difficulty::Medium;
  DifferenceToPlayer difference = DifferenceToPlayer::Undefined;
  Clan clan = Clan::None;
  Religion religion = Religion::None;
  AgeModifier ageModifier = AgeModifier::Undefined;
  std::vector<std::string> forcedPerks;
  Faction faction = Faction::None;
  Alignment alignment = Alignment::None;
  std::vector<std::string> special;
  Gender gender = Gender::Male;
  Personality personality = Personality::None;

  // The token name, lower case, beginning with "_".
  std::string GetDummyName() const;
  // A new record carrying the template's id and token name.
  std::shared_ptr<CharacterData> GetBaseCharacter() const;

  // Templates are the same template when their token names are.
  bool operator==(const GenericOpponentData& other) const { return GetDummyName() == other.GetDummyName(); }
};

std::string_view ToString(GenericOpponentData::Difficulty value);
std::string_view ToString(GenericOpponentData::DifferenceToPlayer value);
std::string_view ToString(GenericOpponentData::AgeModifier value);
std::string_view ToString(GenericOpponentData::Faction value);
std::string_view ToString(GenericOpponentData::Alignment value);

// Content files write the enumerations by name ("Hard", "Bear", "Female");
// numbers are read too. An unknown name or a value of the wrong kind throws
// platform::JsonError naming the field.
void from_json(const platform::Json& j, GenericOpponentData& data);
void to_json(platform::Json& j, const GenericOpponentData& data);

}  // namespace kelvard
