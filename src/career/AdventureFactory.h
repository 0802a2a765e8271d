#pragma once

#include <map>
#include <memory>
#include <string>

namespace kelvard {

// An adventure's offer: its display name and its first screen.
struct AdventureEntryPoint {
  std::string adventureName;
  int screenId = 0;
};

// One screen of an adventure (its content comes with the adventure catalogue).
struct AdventureScreen {
  int id = 0;
};

// The adventure content by id. Until the adventure catalogue is loaded there
// is no entry point and no screen: every look-up answers none.
class AdventureFactory {
 public:
  static inline std::map<int, AdventureEntryPoint> entryPoints;

  // The screen, or none (a negative entry point means the current adventure).
  static std::shared_ptr<const AdventureScreen> GetScreen(int screenId, int entryPointId);
};

}  // namespace kelvard
