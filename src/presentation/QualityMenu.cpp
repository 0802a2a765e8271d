#include "presentation/QualityMenu.h"

#include <algorithm>
#include <array>

#include "core/GameVersion.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

platform::Event<> QualityMenu::OnQualityChange;

namespace {
constexpr std::array<const char*, 6> kLevelNames{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

const char* Bool(bool v) { return v ? "True" : "False"; }

// Each threshold is (at most, level): the first bound the value does not
// exceed caps the level.
template <std::size_t N>
int Cap(int level, int value, const std::array<std::pair<int, int>, N>& bounds) {
  if (value <= 0) return level;
  for (const auto& [bound, cap] : bounds) {
    if (value <= bound) return std::min(level, cap);
  }
  return level;
}
}  // namespace

QualityMenu::DeviceCapabilities QualityMenu::DeviceCapabilities::Current() {
  DeviceCapabilities d;
  d.systemMemorySize = platform::SystemInfo::systemMemorySize();
  d.graphicsMemorySize = platform::SystemInfo::graphicsMemorySize();
  d.maxTextureSize = platform::SystemInfo::maxTextureSize();
  d.processorCount = platform::SystemInfo::processorCount();
  d.processorFrequency = platform::SystemInfo::processorFrequency();
  // The desktop renderer always draws shadows and renders on its own thread.
  d.graphicsMultiThreaded = true;
  d.supportsShadows = true;
  return d;
}

int QualityMenu::AutoQualityFor(const DeviceCapabilities& d) {
  int level = 4;
  level = Cap<5>(level, d.systemMemorySize, {{{386, 0}, {512, 1}, {1024, 2}, {1300, 3}, {1600, 4}}});
  level = Cap<4>(level, d.graphicsMemorySize, {{{128, 0}, {255, 1}, {385, 2}, {511, 3}}});
  if (!d.graphicsMultiThreaded) level = std::min(level, 3);
  level = Cap<3>(level, d.maxTextureSize, {{{2048, 0}, {4096, 2}, {8192, 3}}});
  if (d.processorCount == 1) {
    level = std::min(level, 1);
  } else if (d.processorCount == 2 || d.processorCount == 3) {
    level = std::min(level, 3);
  }
  level = Cap<5>(level, d.processorFrequency, {{{900, 0}, {1100, 1}, {1300, 2}, {1500, 3}, {1800, 4}}});
  if (!d.supportsShadows) level = std::min(level, 1);
  return level;
}

int QualityMenu::GetAutoQuality() {
  const DeviceCapabilities d = DeviceCapabilities::Current();
  const int level = AutoQualityFor(d);
  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Autodetected quality: " + std::to_string(level) +
                         " systemMemorySize: " + std::to_string(d.systemMemorySize) +
                         " graphicsMemorySize: " + std::to_string(d.graphicsMemorySize) +
                         " graphicsMultiThreaded: " + Bool(d.graphicsMultiThreaded) +
                         " maxTextureSize: " + std::to_string(d.maxTextureSize) +
                         " processorCount: " + std::to_string(d.processorCount) +
                         " processorFrequency: " + std::to_string(d.processorFrequency) +
                         " supportsShadows: " + Bool(d.supportsShadows));
  }
  return level;
}

int QualityMenu::QualityLevelCount() { return static_cast<int>(kLevelNames.size()); }

std::string QualityMenu::QualityLevelName(int level) {
  if (level < 0 || level >= QualityLevelCount()) return {};
  return kLevelNames[static_cast<std::size_t>(level)];
}

void QualityMenu::SetQuality(int level) {
  level = std::clamp(level, 0, QualityLevelCount() - 1);
  if (level == level_) return;
  level_ = level;
  platform::PlayerSettings::SetInt(kQualityLevelKey, level_);
  OnQualityChange.Raise();
}

}  // namespace kelvard
