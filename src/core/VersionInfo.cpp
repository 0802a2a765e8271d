/*
 * Converts the version stamp to and from JSON, with the same five keys on both sides.
 */
#include "core/VersionInfo.h"

namespace kelvard {

void to_json(platform::Json& j, const VersionInfo& v) {
  j = platform::Json::object();
  j["versionCode"] = v.versionCode;
  j["firstVersionCode"] = v.firstVersionCode;
  // Stored as a number, so changing the values of VersionType would change the meaning of stamps
  // already saved.
  j["versionType"] = static_cast<int>(v.versionType);
  j["platform"] = v.platform;
  j["minCompatibleVersion"] = v.minCompatibleVersion;
}

void from_json(const platform::Json& j, VersionInfo& v) {
  using platform::json::Read;
  Read(j, "versionCode", v.versionCode);
  Read(j, "firstVersionCode", v.firstVersionCode);
  Read(j, "versionType", v.versionType);
  Read(j, "platform", v.platform);
  Read(j, "minCompatibleVersion", v.minCompatibleVersion);
}

}  // namespace kelvard
