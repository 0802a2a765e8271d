/*
 * Holds the opponent templates read from one JSON resource, in a single shared instance that
 * GetInstance fills on first use, and hands out copies of their bare records by id.
 */
#include "career/GenericCharactersAsset.h"

#include "career/AdventureFactory.h"
#include "platform/engine/Resources.h"

namespace kelvard {

GenericCharactersAsset& GenericCharactersAsset::GetInstance() {
  static GenericCharactersAsset asset;
  // Read again when the data root changed (tests, the content tool).
  if (!asset.loaded_ || asset.root_ != platform::Resources::Root()) asset.Load();
  return asset;
}

void GenericCharactersAsset::Load() {
  // Set before anything can fail, so a missing or malformed resource leaves an empty table and is
  // not read again until the root changes.
  loaded_ = true;
  root_ = platform::Resources::Root();
  bases_.clear();
  const auto json = platform::Resources::LoadJson(AdventureFactory::GetGenericCharactersResourcePath());
  if (!json || !json->is_object() || !json->contains("genericOpponents") || !(*json)["genericOpponents"].is_array()) return;
  for (const auto& entry : (*json)["genericOpponents"]) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer()) continue;
    CharacterData base;
    base.id = entry["id"].get<int>();
    base.name = "_" + std::to_string(base.id);
    // The first entry with an id wins; emplace ignores a later duplicate.
    bases_.emplace(base.id, std::move(base));
  }
}

std::shared_ptr<CharacterData> GenericCharactersAsset::GetCharacterBase(int id) const {
  const auto it = bases_.find(id);
  // A copy, so a caller's changes leave the template as it was.
  return it == bases_.end() ? nullptr : std::make_shared<CharacterData>(it->second);
}

}  // namespace kelvard
