/*
 * Reads, writes and deletes ".sav" files in the data folder and answers typed lookups on the slot
 * loaded last. Load passes a file through ReadSaveFile and ReadBytes into the member data, and the
 * Has and Get methods look only there, so before a successful Load they find nothing.
 * WriteSaveFile and ReadFileContents handle files holding one string and leave data alone. The
 * operations that take a name check it with IsPlainName, directly or through FileExists, before
 * they touch a file.
 */
#include "core/SaveManagerLegacy.h"

#include <system_error>

#include "core/GameVersion.h"
#include "platform/engine/Log.h"
#include "platform/nrbf/NrbfString.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"

namespace kelvard::SaveManagers {
namespace {

void DebugLine(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(line);
}

void DebugError(const std::string& line) {
  if (GameVersion::ShouldDebug()) platform::Debug::LogError(line);
}

}  // namespace

// GetFullSaveFilePath joins the name to the folder unchecked, so this test has to come first.
// "save-0" passes, "a/b" and ".." do not. A zero byte is refused because the system would end the
// path there.
bool SaveManagerLegacy::IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::filesystem::path SaveManagerLegacy::GetFullSaveFilePath(const std::string& saveId) {
  return platform::Paths::DataDir() / (saveId + ".sav");
}

bool SaveManagerLegacy::SaveExists(const std::string& saveId) { return FileExists(saveId); }

bool SaveManagerLegacy::FileExists(const std::string& filename) {
  if (!IsPlainName(filename)) return false;
  std::error_code ec;
  // The error_code overload returns false on failure instead of throwing. The test follows links,
  // so a link to a regular file counts as existing here and is turned down later by ReadBytes.
  return std::filesystem::is_regular_file(GetFullSaveFilePath(filename), ec);
}

std::optional<std::string> SaveManagerLegacy::ReadBytes(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  // The data folder's files are the game's own: a link could lead anywhere.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
    error = path.string() + " is a symbolic link; it is not followed";
    return std::nullopt;
  }
  // This call sets ec afresh, so a missing file, which is no link, gets its reason here. The size
  // is checked before any content is read, which keeps an oversized file out of memory.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    error = "the file is larger than any save (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  return platform::ReadFile(path, &error, platform::Links::Refuse);
}

// The old content of data stays in place on every failing path, because the record is moved in
// only once it has been read whole. A wrong checksum does not stop the load.
bool SaveManagerLegacy::Load(const std::string& saveId, const std::string& /*checksum*/) {
  if (!SaveExists(saveId)) return false;
  auto record = ReadSaveFile(GetFullSaveFilePath(saveId));
  if (!record) return false;
  if (platform::nrbf::LegacySlotChecksum(*record) != record->checksum && GameVersion::ShouldDebug()) {
    platform::Debug::LogWarning("Checksum fail.");
  }
  data = std::move(*record);
  return true;
}

std::optional<SaveManagerLegacy::GameSaveData> SaveManagerLegacy::ReadSaveFile(const std::filesystem::path& path) {
  std::string error;
  std::optional<GameSaveData> record;
  // Both steps write their reason into the same error string, so the log below names whichever
  // failed. The path is used as given, which leaves the name check to the caller.
  if (auto bytes = ReadBytes(path, error)) record = platform::nrbf::ReadLegacySlot(*bytes, &error);
  if (!record) {
    DebugError("SaveLoad.ReadSaveFile(): Failed to deserialize a file " + path.string() + " (Reason: " + error + ")");
    platform::Debug::LogError("Could not read the save file " + path.string() + ": " + error);
  }
  return record;
}

// The text is wrapped by WriteString before it is stored, so the file is not plain text and has to
// be read back with ReadFileContents. The caller's error is set only on failure.
bool SaveManagerLegacy::WriteSaveFile(const std::string& filename, std::string_view text, std::string* error) {
  if (!IsPlainName(filename)) {
    DebugLine("SaveManager.WriteSaveFile not a file name: " + filename);
    if (error) *error = "not a file name: " + filename;
    return false;
  }
  const std::vector<uint8_t> bytes = platform::nrbf::WriteString(text);
  std::string reason;
  const bool written = platform::WriteFileAtomic(
      GetFullSaveFilePath(filename), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason);
  if (!written) DebugLine("SaveManager.WriteSaveFile " + reason);
  if (!written && error) *error = reason;
  return written;
}

std::optional<std::string> SaveManagerLegacy::ReadFileContents(const std::string& filename, std::string* error) {
  const auto path = GetFullSaveFilePath(filename);
  // The path above is built before this check only so that the log can show it; nothing is opened
  // for a refused name.
  if (!IsPlainName(filename)) {
    DebugLine("SaveManager.ReadFileContents " + path.string() + " not a file name");
    if (error) *error = "not a file name: " + filename;
    return std::nullopt;
  }
  std::string reason;
  std::optional<std::string> text;
  if (auto bytes = ReadBytes(path, reason)) text = platform::nrbf::ReadString(*bytes, &reason);
  if (!text) DebugLine("SaveManager.ReadFileContents " + path.string() + " " + reason);
  if (!text && error) *error = reason;
  return text;
}

// Success means that no such slot file is left, so a file that was already absent also returns
// true. For a link, remove deletes the link and not its target.
bool SaveManagerLegacy::ClearSave(const std::string& saveId) {
  const auto path = GetFullSaveFilePath(saveId);
  if (!SaveExists(saveId)) {
    platform::Debug::Log("SaveManagerLegacy.ClearSave " + saveId + " not found");
    return true;
  }
  std::error_code ec;
  if (!std::filesystem::remove(path, ec) || ec) {
    platform::Debug::LogError("SaveManagerLegacy.ClearSave " + saveId + " failed: " + ec.message());
    return false;
  }
  platform::Debug::Log("SaveManagerLegacy.ClearSave " + saveId);
  return true;
}

// ---- typed reads -------------------------------------------------------------------

bool SaveManagerLegacy::HasInt(const std::string& key) const { return data.integers && data.integers->Contains(key); }

int SaveManagerLegacy::GetInt(const std::string& key) const {
  const int32_t* value = data.integers ? data.integers->Find(key) : nullptr;
  return value ? *value : 0;
}

bool SaveManagerLegacy::HasString(const std::string& key) const { return data.strings && data.strings->Contains(key); }

// Two levels are tested: the key may be missing, or be present with no string behind it. Both give
// an empty string, so only HasString can tell that a key is there.
std::string SaveManagerLegacy::GetString(const std::string& key) const {
  const auto* value = data.strings ? data.strings->Find(key) : nullptr;
  return value && *value ? **value : std::string();
}

bool SaveManagerLegacy::GetBool(const std::string& key) const {
  const bool* value = data.booleans ? data.booleans->Find(key) : nullptr;
  return value && *value;
}

float SaveManagerLegacy::GetFloat(const std::string& key) const {
  const float* value = data.floats ? data.floats->Find(key) : nullptr;
  return value ? *value : 0.0f;
}

// A vector is stored as three floats under key--x, key--y and key--z. Only the x part is tested
// here, and GetVector3 reads a missing part as 0.
bool SaveManagerLegacy::HasVector3(const std::string& key) const { return data.floats && data.floats->Contains(key + "--x"); }

platform::Vector3 SaveManagerLegacy::GetVector3(const std::string& key) const {
  return {GetFloat(key + "--x"), GetFloat(key + "--y"), GetFloat(key + "--z")};
}

}  // namespace kelvard::SaveManagers
