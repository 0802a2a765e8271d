// Checks the shipped game data: validate-content [--data DIR]
#include <filesystem>
#include <iostream>
#include <string>

#include "ContentValidator.h"
#include "platform/engine/Log.h"

#ifndef KELVARD_SOURCE_DATA_DIR
// Fallback when the build defines no path; being relative, it resolves against the working
// directory.
#define KELVARD_SOURCE_DATA_DIR "data"
#endif

// Exit status: 0 for clean content or help, 1 for content faults, 2 for a bad argument or data
// folder.
int main(int argc, char** argv) {
  std::filesystem::path data = KELVARD_SOURCE_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A trailing --data with no value fails the bounds test and ends up as an unknown argument; if
    // repeated, the last folder wins.
    if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::cout << "usage: validate-content [--data DIR]\n";
      return 0;
    } else {
      std::cerr << "validate-content: unknown argument \"" << arg << "\"\nusage: validate-content [--data DIR]\n";
      return 2;
    }
  }
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so filesystem errors also exit with
  // 2.
  if (!std::filesystem::is_directory(data, ec)) {
    std::cerr << "validate-content: " << data.string() << " is not a folder\n";
    return 2;
  }
  platform::Debug::SetEcho(false);
  kelvard::tools::ContentValidator validator(data);
  const auto& faults = validator.Run();
  for (const auto& fault : faults) std::cerr << fault.ToString() << "\n";
  if (!faults.empty()) {
    std::cerr << faults.size() << " content fault(s) in " << data.string() << "\n";
    return 1;
  }
  std::cout << "content ok: " << validator.filesChecked() << " files in " << data.string() << "\n";
  return 0;
}
