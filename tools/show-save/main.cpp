// Prints the saved game a data folder holds, as the game reads it: the JSON
// text of the record, decrypted with the folder's store keys (or those of the
// KELVARD_STORE_KEY and KELVARD_STORE_VERIFY_KEY environment variables).
// For maintainers and scripts/kill-test: show-save DIR
//
// Exit status: 0 with the record on standard output; 1 when the folder holds
// no saved game; 2 when it cannot be opened or the keys do not read it.

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/SaveManager.h"
#include "platform/engine/Log.h"
#include "platform/os/Config.h"
#include "platform/os/FolderLock.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "platform/storage/StoreKeys.h"

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "show-save: %s\n", reason.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fputs("usage: show-save DATA_DIR\n", argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
  const std::filesystem::path store = dir / "settings.db";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(store, ec))) {
    return Fail(store.string() + " is not there");
  }
  std::string error;
  // A running game is left alone: what it holds may be half way through a save.
  auto lock = platform::FolderLock::Acquire(dir, &error);
  if (!lock) return Fail(error);
  if (!platform::PlayerSettings::Open(store)) return Fail("cannot open " + store.string());
  // The in-memory defaults: only the environment can override the folder's keys.
  if (auto reason = platform::StoreKeys::Adopt(dir, platform::Config(), {kelvard::SaveManager::saveKeyLocal})) {
    return Fail(*reason);
  }
  const char* key = kelvard::SaveManager::saveKeyLocal;
  if (platform::EncryptedSettings::GetRaw(key) && !platform::EncryptedSettings::Verify(key)) {
    return Fail("the saved game in " + dir.string() + " does not verify");
  }
  const std::string text = platform::EncryptedSettings::GetString(key);
  if (text.empty()) return 1;
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
