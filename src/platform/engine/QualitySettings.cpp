/*
 * Keeps the process's quality levels and the choice in force in one static state, filled from the
 * data on first use. Accessors load before they read, so no separate start-up call is needed. The
 * state has no lock, so calls from several threads must be kept apart by the caller.
 */
#include "platform/engine/QualitySettings.h"

#include <algorithm>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace platform {

namespace {

struct State {
  std::vector<QualitySettings::Level> levels;
  int level = 0;
  // Held apart from the level, because a switch may change one and leave the other.
  int antiAliasing = 0;
  bool loaded = false;
};

State& Current() {
  static State state;
  return state;
}

// The shipped table, used when the data file is missing or broken so the
// game still has the levels it relies on.
std::vector<QualitySettings::Level> FallbackLevels() {
  return {{"Fastest", 0}, {"Fast", 0}, {"Simple", 0}, {"Good", 0}, {"Beautiful", 2}, {"Fantastic", 4}};
}

void EnsureLoaded() {
  State& s = Current();
  if (s.loaded) return;
  // Set before the work, so a missing or broken file is tried once and not on each call.
  s.loaded = true;
  s.levels.clear();
  int defaultLevel = 3;
  if (const auto json = Resources::LoadJson("Settings/QualitySettings")) {
    try {
      for (const auto& entry : json->at("levels")) {
        QualitySettings::Level level;
        level.name = entry.at("name").get<std::string>();
        level.antiAliasing = std::max(0, entry.value("antiAliasing", 0));
        s.levels.push_back(std::move(level));
      }
      defaultLevel = json->value("defaultLevel", defaultLevel);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("Settings/QualitySettings: ") + e.what() + "; using the built-in levels");
      // Drops entries read before the error, so the table is never half file, half built-in.
      s.levels.clear();
    }
  }
  if (s.levels.empty()) s.levels = FallbackLevels();
  // The table is not empty here, so the upper bound is at least 0. A default of 9 with six levels
  // becomes 5.
  s.level = std::clamp(defaultLevel, 0, static_cast<int>(s.levels.size()) - 1);
  s.antiAliasing = s.levels[static_cast<size_t>(s.level)].antiAliasing;
}

}  // namespace

const std::vector<QualitySettings::Level>& QualitySettings::levels() {
  EnsureLoaded();
  return Current().levels;
}

int QualitySettings::levelCount() { return static_cast<int>(levels().size()); }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const auto& l : levels()) out.push_back(l.name);
  return out;
}

std::string QualitySettings::Name(int level) {
  if (level < 0 || level >= levelCount()) return {};
  return levels()[static_cast<size_t>(level)].name;
}

int QualitySettings::Clamp(int level) { return std::clamp(level, 0, levelCount() - 1); }

int QualitySettings::GetQualityLevel() {
  EnsureLoaded();
  return Current().level;
}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
  EnsureLoaded();
  State& s = Current();
  s.level = Clamp(level);
  // With the built-in table, going from level 3 to 5 sets 4 samples; without the costly changes it
  // stays at 0.
  if (applyExpensiveChanges) s.antiAliasing = s.levels[static_cast<size_t>(s.level)].antiAliasing;
}

int QualitySettings::antiAliasing() {
  EnsureLoaded();
  return Current().antiAliasing;
}

void QualitySettings::SetAntiAliasing(int samples) {
  EnsureLoaded();
  Current().antiAliasing = std::max(0, samples);
}

// Clears the loaded flag too, so the next accessor reads the data again.
void QualitySettings::Reset() { Current() = State{}; }

}  // namespace platform
