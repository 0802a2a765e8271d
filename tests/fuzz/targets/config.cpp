// The installation's config.json, as the game reads it at start-up. Only the
// one-line ConfigError is an expected answer: anything else escaping Load
// ends the game, so it is a finding here too.

#include "platform/os/Config.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_config(const uint8_t* data, size_t size) {
  const auto file = ScratchDir() / "config" / "config.json";
  PutFile(file, AsText(data, size));
  std::optional<platform::Config> config;
  try {
    config.emplace(platform::Config::Load(file));
  } catch (const platform::ConfigError&) {
    return 0;
  }
  try {
    config->Save();
  } catch (const platform::ConfigError& e) {
    Finding("config", std::string("a config that was read could not be written: ") + e.what());
  }
  platform::Config again;
  try {
    again = platform::Config::Load(file);
  } catch (const platform::ConfigError& e) {
    Finding("config", std::string("a config the game wrote does not read back: ") + e.what());
  }
  for (const auto& [key, fallback] : platform::Config::Defaults()) {
    Check(again.Get(key) == config->Get(key), "config", "\"" + key + "\" read back differently");
  }
  return 0;
}

}  // namespace kelvard::fuzz
