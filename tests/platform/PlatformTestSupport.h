/*
 * Ties each change a test makes outside itself to the lifetime of a local object. The constructors
 * create the folder, set the variable or register the listener, and the destructors undo it, so a
 * test that leaves early through a failed ASSERT still cleans up. Copying is deleted for the three
 * classes, because a second owner would undo the same change twice.
 */
#pragma once

// Small helpers for the platform tests: a fresh folder, a scoped environment
// variable, and a record of log lines.

#include "platform/engine/Log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testsupport {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvard-platform-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name.data();
  }
  ~TempFolder() {
    std::error_code ec;
    // Tests may leave read-only folders behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // The iterator enters a folder only on the next increment, so restoring 0700 here comes in
      // time for its contents to be listed and later removed.
      if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before the change, since setenv and unsetenv can invalidate the pointer from getenv.
    // An unset variable leaves old_ empty, and the destructor then unsets it again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class LogRecord {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogRecord() {
    // The lambda holds this, so the listener must be removed before the record dies.
    token_ = Debug::AddListener([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
  }
  ~LogRecord() {
    Debug::RemoveListener(token_);
  }
  LogRecord(const LogRecord&) = delete;
  LogRecord& operator=(const LogRecord&) = delete;

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  bool AnyContains(std::string_view fragment) const {
    for (const auto& l : lines_)
      if (l.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  const std::vector<Line>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  int token_ = 0;
  std::vector<Line> lines_;
};

inline unsigned ModeOf(const std::filesystem::path& p) {
  struct stat info {};
  if (::stat(p.c_str(), &info) != 0) return 0;
  // The mask drops the file type: 0100600 for a regular file becomes 0600. A failed stat gives 0.
  return info.st_mode & 07777;
}

}  // namespace platform::testsupport
