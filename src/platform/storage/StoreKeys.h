#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Config;

// The keys of a data folder's encrypted store travel with the folder: they are
// kept in a private file (mode 0600) beside the store, written before the
// store holds anything, so a folder that is moved or whose config is lost
// still opens. A key set in the config or the environment wins over the
// folder's own.
class StoreKeys {
 public:
  static constexpr const char* kFileName = "store-keys.json";

  // Puts the keys for the store in dir in force (EncryptedSettings::SetKeys):
  // for each of "storeKey" and "storeVerifyKey" the value the config (or its
  // environment variable) sets, else the one kept in dir, else a new one.
  // When the store holds values and these keys verify none of them, nothing
  // is written and the one-line reason is returned: the values stay for the
  // right keys. Otherwise the keys are kept in dir and nullopt is returned.
  // knownKeys names the values the caller stores (see EncryptedSettings::CheckKeys).
  static std::optional<std::string> Adopt(const std::filesystem::path& dir, const Config& config,
                                          const std::vector<std::string_view>& knownKeys);
};

}  // namespace platform
