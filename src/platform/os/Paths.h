#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Where things live on disk: the user data folder (settings database, saves,
// caches) and the shipped game data folder (the resource root).
class Paths {
 public:
  // The user data folder: the one given with --data-dir, else
  // $XDG_DATA_HOME/kelvard, else ~/.local/share/kelvard. Created (0700) when
  // missing; a folder that cannot be made is logged once and still returned.
  static std::filesystem::path DataDir();
  // An empty path goes back to the default.
  static void SetDataDir(std::filesystem::path dir);
  static std::filesystem::path DefaultDataDir();

  // Creates the folder when missing and checks that a file can be written in
  // it; nullopt when usable, else a one-line reason.
  static std::optional<std::string> EnsureUsable(const std::filesystem::path& dir);
  // Creates the folder and any missing parents with mode 0700; nullopt on
  // success, else a one-line reason.
  static std::optional<std::string> CreatePrivateFolder(const std::filesystem::path& dir);

  // The shipped game data: the folder given to SetDataRoot, else
  // $KELVARD_DATA_ROOT, else the source tree's data folder when it exists,
  // else "data" beside the folder holding the executable.
  static std::filesystem::path DataRoot();
  // An empty path goes back to the default.
  static void SetDataRoot(std::filesystem::path root);

  // $HOME, else the password database; nullopt when neither says.
  static std::optional<std::filesystem::path> HomeDir();
};

}  // namespace platform
