#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/GenericOpponentData.h"
#include "platform/json/Json.h"

namespace kelvard {

class CharacterData;

// Every template of generated opponents, read from the data asset
// "Adventures/Characters/GenericCharacters" the first time it is asked for.
class GenericCharactersAsset {
 public:
  static constexpr const char* kResourcePath = "Adventures/Characters/GenericCharacters";

  std::vector<GenericOpponentData> genericOpponents;

  // The shipped asset, loaded on first use (empty when the file is missing).
  static GenericCharactersAsset& GetInstance();
  // Forgets the loaded asset, so the next GetInstance reads the data again.
  static void Reset();

  // The asset of a JSON document; a template that cannot be read is left
  // out and described in faults (when given), the rest are kept.
  static GenericCharactersAsset FromJson(const platform::Json& document, std::vector<std::string>* faults = nullptr);

  // The template with this id, or none.
  const GenericOpponentData* GetCharacterData(int id) const;
  // The template's base record (its id and token name), or none.
  std::shared_ptr<CharacterData> GetCharacterBase(int id) const;
  // The opponent of that template in that adventure (cached or made now), or none.
  std::shared_ptr<CharacterData> GetCharacterInstance(int adventureId, int id) const;

  // Authoring: the id of an equal template already listed, or the template
  // appended under the next free id, which is returned.
  int AddCharacter(GenericOpponentData data);
  // The next id an added template gets.
  int NextId() const;

 private:
  static inline std::unique_ptr<GenericCharactersAsset> instance_;
};

}  // namespace kelvard
