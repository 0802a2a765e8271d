#pragma once

#include <memory>
#include <string_view>

#include "career/AdventureEntryPoint.h"
#include "platform/json/Json.h"

namespace kelvard {

// The data asset of one entry point: {"entrypoint": {...}}.
struct AdventureEntrypointAsset {
  AdventureEntryPoint entrypoint;

  // None when the file holds no "entrypoint" object; refused fields keep their defaults.
  static std::shared_ptr<const AdventureEntrypointAsset> FromAsset(const platform::Json& json, std::string_view path);
};

}  // namespace kelvard
