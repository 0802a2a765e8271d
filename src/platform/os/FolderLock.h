#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// An exclusive hold on a folder for the life of the object: a lock file in the
// folder, locked with flock. Two copies of the game on one data folder would
// overwrite each other's saves; the second one is refused instead. The lock
// goes with the process, so a killed copy never leaves the folder held.
class FolderLock {
 public:
  static constexpr const char* kFileName = "kelvard.lock";

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  ~FolderLock();

  // Takes the lock on dir; nullopt and a one-line reason in *error when
  // another process holds it or the lock file cannot be made.
  static std::optional<FolderLock> Acquire(const std::filesystem::path& dir, std::string* error);

  bool held() const { return fd_ >= 0; }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
