#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/LegacySaveReader.h"
#include "platform/nrbf/LegacySlot.h"

namespace kelvard::SaveManagers {

// The oldest save format: slot files in the user data folder, each the object
// graph of one slot record (five typed dictionaries and a checksum). The same
// file operations keep the graveyard, whose file holds one string.
class SaveManagerLegacy : public LegacySaveReader {
 public:
  using GameSaveData = platform::nrbf::LegacySlot;

  // Larger files are refused unread: no slot or graveyard file comes near it.
  static constexpr std::uintmax_t kMaxFileBytes = 32u * 1024 * 1024;

  // An empty record until a file is loaded.
  GameSaveData data;

  // The user data folder + "/" + saveId + ".sav".
  static std::filesystem::path GetFullSaveFilePath(const std::string& saveId);
  static bool SaveExists(const std::string& saveId);
  static bool FileExists(const std::string& filename);

  // False when the file does not exist or cannot be read; a checksum that does
  // not match is only logged. The checksum argument has no effect.
  bool Load(const std::string& saveId, const std::string& checksum = {});
  // The slot record in the file, or none (logged) for anything else.
  static std::optional<GameSaveData> ReadSaveFile(const std::filesystem::path& path);

  // Replaces the file with the object graph of one string, atomically. False,
  // logged in debug builds and the reason in *error, when it cannot be written.
  static bool WriteSaveFile(const std::string& filename, std::string_view text, std::string* error = nullptr);
  // The string the file holds, or none (logged in debug builds, the reason in
  // *error). A symbolic link is not followed.
  static std::optional<std::string> ReadFileContents(const std::string& filename, std::string* error = nullptr);
  // Deletes the slot file; false when it exists and could not be deleted.
  static bool ClearSave(const std::string& saveId);

  bool HasInt(const std::string& key) const override;
  int GetInt(const std::string& key) const override;
  bool HasString(const std::string& key) const override;
  std::string GetString(const std::string& key) const override;
  bool GetBool(const std::string& key) const override;
  bool HasVector3(const std::string& key) const override;
  platform::Vector3 GetVector3(const std::string& key) const override;

 private:
  float GetFloat(const std::string& key) const;
  // Names under the data folder only: a name is never a path.
  static bool IsPlainName(std::string_view name);
  static std::optional<std::string> ReadBytes(const std::filesystem::path& path, std::string& error);
};

}  // namespace kelvard::SaveManagers
