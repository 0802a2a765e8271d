#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

// Shipped game data under the data root, found by path the way the original
// engine's resource folders are: case-insensitive, extension optional. Paths
// often come from saves and the web, so anything absolute, containing "..",
// or leading outside the data root is refused.
class Resources {
 public:
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();
  // Re-reads the file index (after tests add files).
  static void Refresh();

  static bool IsSafePath(std::string_view path);
  static std::optional<std::filesystem::path> Resolve(std::string_view path);
  static bool Exists(std::string_view path) { return Resolve(path).has_value(); }
  static std::optional<std::string> LoadText(std::string_view path);
  // nullopt when missing or not valid JSON (the latter is logged).
  static std::optional<Json> LoadJson(std::string_view path);
  // Resource paths (relative, without extension) of the files in a folder
  // (not its subfolders) with the given extension, e.g. (".txt").
  static std::vector<std::string> ListFolder(std::string_view folder, std::string_view extension);
};

}  // namespace platform
