#pragma once

#include <string>
#include <vector>

namespace platform {

// The engine's graphics quality levels (numbered from 0, lowest): their
// names and anti-aliasing come from "Settings/QualitySettings" in the data.
// The level in force lasts for the process. Anti-aliasing is the costly part
// of a level: the window's context is made with it, so a level set without
// the costly changes keeps the anti-aliasing in force until the next start.
class QualitySettings {
 public:
  struct Level {
    std::string name;
    int antiAliasing = 0;  // multisample count, 0: none
  };

  static const std::vector<Level>& levels();
  static int levelCount();
  static std::vector<std::string> names();
  // The level's name, or "" outside the levels.
  static std::string Name(int level);

  static int GetQualityLevel();
  // Switches to the level (clamped to the levels there are). Without
  // applyExpensiveChanges the anti-aliasing in force stays as it is.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  static int Clamp(int level);

  // The anti-aliasing in force (what the desktop makes its context with).
  static int antiAliasing();
  static void SetAntiAliasing(int samples);

  // Forgets the loaded levels and returns to the data's default level
  // (tests, and a data root that changed).
  static void Reset();
};

}  // namespace platform
