/*
 * Parses the running build's version, compares it with the minimum a save asks for, and stamps the
 * version record into the save. The parsed numbers and the cached record are shared static state:
 * the number getters call Init first, so they work in any order, and Reset clears both. Update is
 * the main path: it reads the saved record, checks the minimum, and then makes one record serve as
 * both the cache and the save's.
 */
#include "core/GameVersion.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/EnumName.h"
#include "core/GameSaveState.h"
#include "core/LegacySaveReader.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "core/VersionInfo.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/os/Config.h"
#include "presentation/ModalDialogManager.h"

namespace kelvard {
namespace {

struct Numbers {
  // Tells numbers not yet read from a version that really is 0.0.0.
  bool parsed = false;
  int main = 0;
  int iteration = 0;
  int minor = 0;
};

// Hands out a reference, so Init and Reset replace the shared numbers by assigning through it.
Numbers& ParsedNumbers() {
  static Numbers numbers;
  return numbers;
}

std::shared_ptr<VersionInfo>& CachedRecord() {
  static std::shared_ptr<VersionInfo> record;
  return record;
}

}  // namespace

std::string GameVersion::firstVersionString;

std::string_view ToString(GameVersion::VersionType value) {
  // Indexed by the enum's number, so the names must stay in enum order: Development is 5 and sits
  // sixth.
  constexpr std::array<std::string_view, 7> kNames{"Undefined", "Prototype",   "PreAlpha", "Alpha",
                                                   "Beta",      "Development", "Release"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

GameVersion::VersionType GameVersion::versionType() {
  // ShouldDebug rests on this, so the debug messages guarded by it appear in the editor and not in
  // a built game.
  return platform::Application::isEditor ? VersionType::Development : VersionType::Release;
}

void GameVersion::Init() {
  if (!ParsedNumbers().parsed) Init(platform::Application::version());
}

void GameVersion::Init(std::string_view versionText) {
  Numbers numbers;
  numbers.parsed = true;
  const auto pieces = text::Split(versionText, ".", /*dropEmpty=*/false);
  int* fields[] = {&numbers.main, &numbers.iteration, &numbers.minor};
  for (std::size_t i = 0; i < 3 && i < pieces.size(); ++i) *fields[i] = text::ParseInt(pieces[i]).value_or(0);
  // The whole struct is replaced, so after "1.4.15" a text of "2" gives 2.0.0 with nothing left
  // over.
  ParsedNumbers() = numbers;
}

int GameVersion::MainVersion() {
  Init();
  return ParsedNumbers().main;
}

int GameVersion::Iteration() {
  Init();
  return ParsedNumbers().iteration;
}

int GameVersion::MinorIteration() {
  Init();
  return ParsedNumbers().minor;
}

std::string GameVersion::VersionCode() {
  return std::to_string(MainVersion()) + "." + std::to_string(Iteration()) + "." + std::to_string(MinorIteration());
}

std::shared_ptr<VersionInfo> GameVersion::CreateVersionInfo() {
  auto info = std::make_shared<kelvard::VersionInfo>();
  info->versionCode = VersionCode();
  info->firstVersionCode = VersionCode();
  info->platform = platform::Application::platformName();
  info->versionType = versionType();
  return info;
}

// Takes the cached record, else the saved one, else a new one. The pointer returned is the cache
// itself, so a change made through it is seen by later callers.
std::shared_ptr<VersionInfo> GameVersion::VersionInfo() {
  auto& cached = CachedRecord();
  if (!cached) {
    if (auto older = SaveManager::GetSerializable<kelvard::VersionInfo>("VersionInfo")) {
      cached = std::make_shared<kelvard::VersionInfo>(std::move(*older));
    } else {
      cached = CreateVersionInfo();
    }
  }
  return cached;
}

// Month and day are not padded: version 1.4.15 in a built game gives "Release-1.4.15 (2016-9-20)".
std::string GameVersion::ToString() {
  return std::string(kelvard::ToString(versionType())) + "-" + VersionCode() + " (" + std::to_string(dateTime.year) +
         "-" + std::to_string(dateTime.month) + "-" + std::to_string(dateTime.day) + ")";
}

void GameVersion::ShowIncompatibleVersionDialog(const std::string& minimumVersion) {
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs) {
    platform::Debug::LogError("Incompatible version: no dialog manager to say so");
    return;
  }
  dialogs->ShowPopup("Incompatible version",
                     "You need to update this game to at least " + minimumVersion + " before continuing.", "Update",
                     [] {
                       const std::string page = platform::Config::Current().Get("storePage");
                       // With no store page configured the button just quits the game.
                       if (!page.empty()) platform::Application::OpenURL(page);
                       platform::Application::Quit();
                     });
}

void GameVersion::Update() {
  Init();
  const auto older = SaveManager::GetSerializable<kelvard::VersionInfo>("VersionInfo");
  std::shared_ptr<kelvard::VersionInfo> info =
      older ? std::make_shared<kelvard::VersionInfo>(*older) : VersionInfo();
  VersionInfo()->versionCode = VersionCode();

  if (!info->minCompatibleVersion.empty()) {
    const auto pieces = text::Split(info->minCompatibleVersion, ".", /*dropEmpty=*/false);
    std::vector<int> minimum;
    for (const auto& piece : pieces) {
      // An unreadable piece is skipped, so "1.x.3" has three pieces but two numbers; that is why
      // both sizes are tested below.
      if (const auto value = text::ParseInt(piece)) minimum.push_back(*value);
    }
    if (pieces.size() == 3 && minimum.size() == 3) {
      const std::array<int, 3> running{MainVersion(), Iteration(), MinorIteration()};
      // Compares as numbers from the left: 1.4.9 is lower than 1.4.15 since 9 < 15, though as text
      // "9" would come after "15". Version 1.5.0 passes because 5 > 4 decides, and an equal
      // version passes too.
      const bool lower = std::lexicographical_compare(running.begin(), running.end(), minimum.begin(), minimum.end());
      if (lower) {
        if (ShouldDebug()) {
          platform::Debug::LogError(std::to_string(minimum[0]) + "." + std::to_string(minimum[1]) + "." +
                                    std::to_string(minimum[2]) + " > " + VersionInfo()->versionCode);
        }
        ShowIncompatibleVersionDialog(info->minCompatibleVersion);
        // Leaves before the stamping, so the save's version record is not replaced by a build that
        // is too old for it.
        return;
      }
    } else if (ShouldDebug()) {
      platform::Debug::LogError("Could not parse version " + info->minCompatibleVersion);
    }
  }

  // The cache and the local save now share one record, so later changes through VersionInfo() also
  // reach the save.
  CachedRecord() = info;
  info->versionCode = VersionCode();
  info->minCompatibleVersion = kMinCompatibleVersion;
  SaveManager::LocalSave()->versionInfo = info;
}

// Prefers the short text, then the long one, then the running version. A long text shaped like
// "Release-1.4.15 (2016-9-20)" splits at '-', '.' and '(' into seven pieces, with the version
// numbers in pieces 1 to 3; any other count is not trusted.
void GameVersion::UpdateFirtsVersionStringLegacy(const LegacySaveReader& reader) {
  std::string textValue;
  if (reader.HasString("gameversionshort")) {
    textValue = reader.GetString("gameversionshort");
  } else if (const auto pieces = text::Split(reader.GetString("gameversion"), "-.(", /*dropEmpty=*/false);
             reader.HasString("gameversion") && pieces.size() == 7) {
    textValue = std::to_string(text::ParseInt(pieces[1]).value_or(0)) + "." +
                std::to_string(text::ParseInt(pieces[2]).value_or(0)) + "." +
                std::to_string(text::ParseInt(pieces[3]).value_or(0));
  } else {
    textValue = VersionCode();
  }
  firstVersionString = textValue;
  VersionInfo()->firstVersionCode = textValue;
  SaveManager::LocalSave()->versionInfo = VersionInfo();
}

void GameVersion::Reset() {
  // Clears the parsed flag as well, so the next getter reads the application's version again.
  ParsedNumbers() = Numbers{};
  CachedRecord().reset();
  firstVersionString.clear();
}

}  // namespace kelvard
