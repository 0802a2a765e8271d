#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The player's plain settings: typed values by key, in the settings database
// of the user data folder. Each write is on disk when the call returns, apart
// from those handed to the background writer. A key holds one kind of value;
// reading it as another kind gives the default.
class PlayerSettings {
 public:
  struct IntSetting {
    std::string_view key;
    int value;
  };

  // Chooses the database file (tests use a temporary folder). False, logged,
  // when it cannot be opened, and settings are then kept only in memory.
  // Without it, the user data folder's settings.db is opened on first use.
  static bool Open(const std::filesystem::path& dbFile);
  static void Close();
  // The file a damaged database was last kept as when it was replaced by a
  // fresh one, handed out once, so that the player can be told.
  static std::optional<std::filesystem::path> TakeDamagedCopy();

  static void SetInt(std::string_view key, int value);
  // For values written often in play: the disk write, one commit for the
  // lot, happens on the settings' own thread. Reads see the values at once;
  // they are on disk by the next Flush, Save, Close or other write, and a
  // crash before that loses them.
  static void SetIntsInBackground(std::span<const IntSetting> values);
  // Waits until every background write is on disk.
  static void Flush();
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  // Deletes every plain setting; the encrypted ones are kept.
  static void DeleteAll();
  // Puts the background writes on disk and folds the write-ahead log into the file.
  static void Save();
};

}  // namespace platform
