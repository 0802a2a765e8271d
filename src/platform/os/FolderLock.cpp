/*
 * Holds a folder by keeping open a descriptor on which flock has taken an exclusive lock. Acquire
 * opens the file and takes the lock, moves hand the descriptor over and leave -1 behind, and
 * closing it ends the hold.
 */
#include "platform/os/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<FolderLock> FolderLock::Acquire(const std::filesystem::path& dir, std::string* error) {
  const std::filesystem::path file = dir / kFileName;
  // Never through a link: the lock file is ours, in the folder itself.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot lock " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Owns the descriptor from here, so the failure return below closes it too.
  FolderLock lock(fd);
  int rc = 0;
  // LOCK_NB makes flock fail at once with EWOULDBLOCK when the lock is held elsewhere; only an
  // interrupting signal repeats the call.
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    if (error) {
      *error = errno == EWOULDBLOCK ? "another Kelvard is using " + dir.string()
                                    : "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
  }
  return lock;
}

}  // namespace platform
