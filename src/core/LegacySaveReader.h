#pragma once

#include <string>

#include "platform/engine/Math.h"

namespace kelvard {

// Typed reads of one oldest-format slot save. Every read of an absent key gives
// false, 0, an empty text or the zero position; the records' own readers rely
// on that.
class LegacySaveReader {
 public:
  virtual ~LegacySaveReader() = default;

  virtual bool HasInt(const std::string& key) const = 0;
  virtual int GetInt(const std::string& key) const = 0;
  virtual bool HasString(const std::string& key) const = 0;
  virtual std::string GetString(const std::string& key) const = 0;
  virtual bool GetBool(const std::string& key) const = 0;
  virtual bool HasVector3(const std::string& key) const = 0;
  virtual platform::Vector3 GetVector3(const std::string& key) const = 0;
};

}  // namespace kelvard
