/*
 * Gives the fuzz targets a way to report a finding, one scratch folder per process and a plain
 * file writer. The first call of ScratchDir builds the folder and points the game's data directory
 * into it, so a target calls it before touching any game path.
 */
#include "targets/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/os/Paths.h"

namespace kelvard::fuzz {
namespace {

class Scratch {
 public:
  Scratch() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("kelvard-fuzz-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_ / "data");
    platform::Paths::SetDataDir(path_ / "data");
    platform::Debug::SetEcho(false);
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

void Finding(std::string_view target, std::string_view what) {
  // A string_view need not end in a zero byte, so the lengths are passed along.
  std::fprintf(stderr, "fuzz target %.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

const std::filesystem::path& ScratchDir() {
  static const Scratch scratch;
  return scratch.path();
}

void PutFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that could not be opened, since that leaves the stream failed.
  if (!out) Finding("scratch", "cannot write " + path.string());
}

}  // namespace kelvard::fuzz
