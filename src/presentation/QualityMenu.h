#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace kelvard {

// Graphics quality: the automatic choice from the device's capabilities and
// applying a level. (The quality board's buttons build on this.)
class QualityMenu : public platform::Component {
 public:
  // What the automatic level is chosen from; a value of 0 or less is unknown
  // and lowers nothing.
  struct DeviceCapabilities {
    int systemMemorySize = 0;    // MB
    int graphicsMemorySize = 0;  // MB
    bool graphicsMultiThreaded = true;
    int maxTextureSize = 0;
    int processorCount = 0;
    int processorFrequency = 0;  // MHz
    bool supportsShadows = true;

    static DeviceCapabilities Current();
  };

  static constexpr const char* kQualityLevelKey = "quality_level";

  // Raised after the level in force changed.
  static platform::Event<> OnQualityChange;

  // 0 … 4 for this device.
  static int GetAutoQuality();
  static int AutoQualityFor(const DeviceCapabilities& device);
  // Applies a level now (kept within the levels there are), stores it and
  // raises OnQualityChange; the level in force changes nothing.
  static void SetQuality(int level);

  // The engine's quality levels, lowest first.
  static int QualityLevel() { return level_; }
  static int QualityLevelCount();
  static std::string QualityLevelName(int level);

 private:
  static inline int level_ = 3;
};

}  // namespace kelvard
