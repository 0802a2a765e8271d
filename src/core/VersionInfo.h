/*
 * Holds a build's version details as plain data, with JSON conversion declared beside it.
 */
#pragma once

#include <string>

#include "core/GameVersion.h"
#include "platform/json/Json.h"

namespace kelvard {

// The version stamp stored in every saved game.
struct VersionInfo {
  std::string versionCode;
  std::string firstVersionCode;
  // Stays Undefined until a value is assigned or read from JSON.
  GameVersion::VersionType versionType = GameVersion::VersionType::Undefined;
  std::string platform;
  std::string minCompatibleVersion;

  bool operator==(const VersionInfo&) const = default;
};

void to_json(platform::Json& j, const VersionInfo& v);
void from_json(const platform::Json& j, VersionInfo& v);

}  // namespace kelvard
