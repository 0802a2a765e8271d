/*
 * Keeps the remembered dead characters in one file, holding at most kMaxCharacters and giving way
 * by glory. Constructing a Graveyard loads the file; AddCharacter changes the list and writes it
 * back whole. A file that cannot be read is renamed and a new list begun, and if even that fails,
 * loadFailed_ blocks writing so the old content survives. AgreeWithSave runs at start-up and
 * removes the entry of a character whom the save holds alive.
 */
#include "core/Graveyard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/JsonNesting.h"
#include "core/SaveManagerLegacy.h"
#include "platform/engine/Log.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"

namespace kelvard {
namespace {

using SaveManagers::SaveManagerLegacy;

// The file is one flat object of texts.
constexpr int kMaxFileDepth = 2;

std::filesystem::path FilePath() { return SaveManagerLegacy::GetFullSaveFilePath(Graveyard::kFileName); }


// What the save holds of a character from the first day of its life.
bool SameLife(const CharacterData& a, const CharacterData& b) {
  return a.id == b.id && a.name == b.name && a.clan == b.clan && a.gender == b.gender;
}

bool IsLifeOf(const CharacterMemory& entry, const CharacterData& character) {
  // An entry that is invalid or has no character data matches nobody, so it is never removed as an
  // earlier copy of a life.
  return entry.isValid && entry.characterData && SameLife(*entry.characterData, character);
}

// An interrupted atomic write leaves its temporary file (".graveyard.sav.tmp-XXXXXX").
void RemoveUnfinishedWrites() {
  const std::string prefix = "." + FilePath().filename().string() + ".tmp-";
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of a throw.
  for (const auto& item : std::filesystem::directory_iterator(FilePath().parent_path(), ec)) {
    const std::string name = item.path().filename().string();
    // Finding the prefix at position 0 means the name starts with it; other files in the folder
    // are left alone.
    if (name.rfind(prefix, 0) != 0) continue;
    std::error_code removeError;
    if (std::filesystem::remove(item.path(), removeError)) {
      platform::Debug::Log("Removed the unfinished graveyard write " + name);
    } else if (removeError) {
      platform::Debug::LogError("Cannot remove the unfinished graveyard write " + name + ": " + removeError.message());
    }
  }
}

}  // namespace

Graveyard::Graveyard() { Load(); }

void Graveyard::Load() {
  const auto file = FilePath();
  std::error_code ec;
  // Looks at the link itself, so a link whose target is missing still counts as a file and is
  // handled below. No file at all means an empty graveyard.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
  std::string error;
  const auto text = SaveManagerLegacy::ReadFileContents(kFileName, &error);
  std::optional<platform::Json> object;
  if (text) {
    // Nesting is measured before parsing, so deeply nested text is refused without being given to
    // the parser.
    if (text::JsonNestingWithin(*text, kMaxFileDepth)) object = platform::json::TryParse(*text);
    if (!object || !object->is_object()) {
      // Text that parses but is no object, such as a list, is handled like text that does not
      // parse.
      object.reset();
      error = "not a graveyard";
    }
  }
  if (!object) {
    SetAside(file, error);
    return;
  }
  for (const auto& [key, value] : object->items()) {
    if (value.is_string()) {
      characters.emplace_back(value.get<std::string>());
    } else {
      // A value that is not text is kept as an entry of its own, so one odd value neither discards
      // the rest nor vanishes at the next Write.
      characters.push_back(CharacterMemory::Unreadable(value));
    }
  }
}

void Graveyard::SetAside(const std::filesystem::path& file, const std::string& why) {
  const std::string stamp = platform::UtcFileStamp();
  std::filesystem::path aside = file.string() + ".corrupt-" + stamp;
  std::error_code ec;
  // Looks for a free name, since a rename can replace an existing file. A second failure within
  // the same stamp ends in "-2", the next in "-3".
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
    aside = file.string() + ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  // A rename moves a link itself, never what it points to.
  if (std::rename(file.c_str(), aside.c_str()) != 0) {
    // The unreadable file is still in place, so Write must refuse from now on or it would
    // overwrite it.
    loadFailed_ = true;
    platform::Debug::LogError("The graveyard file could not be read (" + why +
                              ") nor moved aside: " + std::strerror(errno) + "; it is kept as it is");
    return;
  }
  setAside_ = aside;
  platform::Debug::LogError("The graveyard file could not be read (" + why + "); it is kept as " +
                            aside.filename().string() + " and a new graveyard is started");
}

// Returns false when the file could not be written; the new entry then stays in this object's list
// all the same. A missing career counts as glory 0.
bool Graveyard::AddCharacter(std::shared_ptr<CharacterData> character, std::shared_ptr<CareerData> career) {
  const int glory = career ? career->glory : 0;
  if (character) {
    // The same life again (a death replayed after a run was cut short): its entry is replaced.
    std::erase_if(characters, [&](const CharacterMemory& entry) { return IsLifeOf(entry, *character); });
  }
  if (characters.size() >= kMaxCharacters) {
    const auto lowest = std::min_element(characters.begin(), characters.end(),
                                         [](const CharacterMemory& a, const CharacterMemory& b) { return a.Glory < b.Glory; });
    // A full list whose lowest glory is 10 turns away a newcomer with 9, which is no failure and
    // so returns true. A newcomer with 10 takes the place of the first entry that has 10.
    if (glory < lowest->Glory) return true;
    characters.erase(lowest);
  }
  CharacterMemory memory(std::move(character), std::move(career));
  memory.version = CharacterMemory::kCurrentVersion;
  memory.Glory = glory;
  characters.push_back(std::move(memory));
  if (!Write()) return false;
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Character added to graveyard. Characters in graveyard: " + std::to_string(characters.size()));
  }
  return true;
}

void Graveyard::AgreeWithSave(const CharacterData* saved) {
  RemoveUnfinishedWrites();
  // Leftover temporary files are cleared in any case, but without a living character in the save
  // the entries stand as they are.
  if (!saved || !saved->isAlive) return;
  Graveyard graveyard;
  const auto before = graveyard.characters.size();
  std::erase_if(graveyard.characters, [&](const CharacterMemory& entry) { return IsLifeOf(entry, *saved); });
  // An unchanged count means nothing was removed, so the file is not rewritten on an ordinary
  // start.
  if (graveyard.characters.size() == before) return;
  platform::Debug::LogWarning("The graveyard held " + saved->name +
                              ", whom the saved game holds alive: the death was not saved, and is forgotten");
  graveyard.Write();
}

bool Graveyard::Write() const {
  if (loadFailed_) {
    platform::Debug::LogError("The graveyard file was not rewritten: what it holds could not be read");
    return false;
  }
  platform::Json object = platform::Json::object();
  // Keys are numbered afresh from "0" on each write, so a removed entry leaves no gap.
  for (std::size_t n = 0; n < characters.size(); ++n) object[std::to_string(n)] = characters[n].ToFileValue();
  const std::string text = platform::json::Dump(object);
  // Stops before the file is touched, so an empty text cannot replace the graveyard already
  // stored.
  if (text.empty()) {
    platform::Debug::LogError("The graveyard could not be written: its entries do not make a text");
    return false;
  }
  std::string error;
  if (SaveManagerLegacy::WriteSaveFile(kFileName, text, &error)) return true;
  platform::Debug::LogError("The graveyard could not be written: " + error);
  return false;
}

// Returns copies ordered from the highest glory down, leaving the stored order alone. Each entry
// goes before the first one with strictly less glory, so equals keep their order: 5, 9, 5 becomes
// 9, then the first 5, then the second.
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
