#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
  FileDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | noFollow));
  if (in.get() < 0) {
    if (noFollow != 0 && errno == ELOOP) {
      Fail(error, file.string() + " is a symbolic link; it is not followed");
    } else {
      Fail(error, Reason("cannot read", file, errno));
    }
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) {
    Fail(error, Reason("cannot read", file, errno));
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    Fail(error, Reason("cannot read", file, EISDIR));
    return std::nullopt;
  }
  std::string data;
  if (S_ISREG(info.st_mode) && info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, Reason("cannot read", file, errno));
      return std::nullopt;
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

}  // namespace platform
