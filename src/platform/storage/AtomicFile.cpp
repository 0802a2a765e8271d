#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {
namespace {

std::string Reason(std::string_view what, const std::filesystem::path& path, int err) {
  std::string out(what);
  out += ' ';
  out += path.string();
  out += ": ";
  out += std::strerror(err);
  return out;
}

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so a failing close (delayed write error) is seen.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  if (file.empty() || !file.has_filename()) return Fail(error, "cannot write an empty file name");
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");

  std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FileDescriptor out(::mkostemp(name.data(), O_CLOEXEC));
  if (out.get() < 0) return Fail(error, Reason("cannot write in", folder, errno));
  const std::filesystem::path temp(name.data());

  auto abandon = [&](std::string_view what, int err) {
    ::unlink(temp.c_str());
    return Fail(error, Reason(what, file, err));
  };
  if (!WriteAll(out.get(), bytes)) return abandon("cannot write", errno);
  if (::fsync(out.get()) != 0) return abandon("cannot flush", errno);
  if (out.Close() != 0) return abandon("cannot write", errno);
  if (::rename(temp.c_str(), file.c_str()) != 0) return abandon("cannot replace", errno);

  // The rename is only durable once the folder entry is on disk. The new file
  // is already in place, so a folder that cannot be flushed is not a failure.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error, Links links) {
  return ReadFileAtMost(file, kMaxReadBytes, error, links);
}

std::optional<std::string> ReadFileAtMost(const std::filesystem::path& file, std::size_t maxBytes, std::string* error,
                                          Links links) {
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    Fail(error, std::move(reason));
    return std::nullopt;
  };
  // Not blocking, so a FIFO in the file's place opens at once and is refused
  // below instead of waiting for a writer that never comes.
  const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
  FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow));
  if (in.get() < 0) {
    if (noFollow != 0 && errno == ELOOP) return fail(file.string() + " is a symbolic link; it is not followed");
    return fail(Reason("cannot read", file, errno));
  }
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return fail(Reason("cannot read", file, errno));
  if (S_ISDIR(info.st_mode)) return fail(Reason("cannot read", file, EISDIR));
  if (!S_ISREG(info.st_mode)) return fail("cannot read " + file.string() + ": not a regular file");
  const auto tooLarge = [&] {
    return fail("cannot read " + file.string() + ": larger than " + std::to_string(maxBytes) + " bytes");
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();
  // Reads of a regular file never block; the flag only mattered for the open.
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  std::string data;
  if (info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(Reason("cannot read", file, errno));
    }
    // A file that grows while it is read is held to the same limit.
    if (static_cast<size_t>(n) > maxBytes - data.size()) return tooLarge();
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

std::string UtcFileStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace platform
