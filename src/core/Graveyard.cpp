#include "core/Graveyard.h"

#include <algorithm>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/JsonNesting.h"
#include "core/SaveManagerLegacy.h"
#include "platform/engine/Log.h"

namespace kelvard {
namespace {

using SaveManagers::SaveManagerLegacy;

// The file is one flat object of texts.
constexpr int kMaxFileDepth = 2;

}  // namespace

Graveyard::Graveyard() { Load(); }

void Graveyard::Load() {
  if (!SaveManagerLegacy::FileExists(kFileName)) return;
  const auto text = SaveManagerLegacy::ReadFileContents(kFileName);
  std::optional<platform::Json> object;
  if (text && text::JsonNestingWithin(*text, kMaxFileDepth)) object = platform::json::TryParse(*text);
  if (!object || !object->is_object()) {
    loadFailed_ = true;
    platform::Debug::LogError("The graveyard file could not be read; it is kept as it is");
    return;
  }
  for (const auto& [key, value] : object->items()) {
    if (value.is_string()) {
      characters.emplace_back(value.get<std::string>());
    } else {
      characters.push_back(CharacterMemory::Unreadable(value));
    }
  }
}

bool Graveyard::AddCharacter(std::shared_ptr<CharacterData> character, std::shared_ptr<CareerData> career) {
  const int glory = career ? career->glory : 0;
  if (characters.size() >= kMaxCharacters) {
    const auto lowest = std::min_element(characters.begin(), characters.end(),
                                         [](const CharacterMemory& a, const CharacterMemory& b) { return a.Glory < b.Glory; });
    if (glory < lowest->Glory) return true;
    characters.erase(lowest);
  }
  CharacterMemory memory(std::move(character), std::move(career));
  memory.version = CharacterMemory::kCurrentVersion;
  memory.Glory = glory;
  characters.push_back(std::move(memory));
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Character added to graveyard. Characters in graveyard: " + std::to_string(characters.size()));
  }
  return Write();
}

bool Graveyard::Write() const {
  if (loadFailed_) {
    platform::Debug::LogError("The graveyard file was not rewritten: what it holds could not be read");
    return false;
  }
  platform::Json object = platform::Json::object();
  for (std::size_t n = 0; n < characters.size(); ++n) object[std::to_string(n)] = characters[n].ToFileValue();
  const std::string text = platform::json::Dump(object);
  if (text.empty()) return false;
  return SaveManagerLegacy::WriteSaveFile(kFileName, text);
}

std::vector<CharacterMemory> Graveyard::GetCharactersSorted() const {
  std::vector<CharacterMemory> sorted;
  sorted.reserve(characters.size());
  for (const CharacterMemory& entry : characters) {
    const auto before = std::find_if(sorted.begin(), sorted.end(),
                                     [&](const CharacterMemory& placed) { return placed.Glory < entry.Glory; });
    sorted.insert(before, entry);
  }
  return sorted;
}

}  // namespace kelvard
