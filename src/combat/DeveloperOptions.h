#pragma once

#include <optional>
#include <string>

namespace kelvard {

// Switches a developer sets on the command line of a debug build. Release
// builds ignore them.
class DeveloperOptions {
 public:
  // Start in this scene once the game loader has finished, instead of resuming.
  static inline std::optional<std::string> startScene;
  // The computer opponent's decisions drive the player's fighter too.
  static inline bool aiBoth = false;

  static bool Enabled();
  // Why the named scene cannot be started in ("Splash" and "GameLoader" are
  // where every run starts: starting in them would start the run over and
  // over), or nullopt when it can. Needs the data root set.
  static std::optional<std::string> StartSceneProblem(const std::string& scene);
  // True once the loader went to the start scene (the run then no longer resumes the save).
  static bool startedInScene() { return startedInScene_; }

  // Called by the game loader when it would resume or open the title: loads the
  // start scene instead and returns true, or returns false when none is set.
  static bool StartInScene();
  static bool AiBoth() { return aiBoth && Enabled(); }

  static void Reset() {
    startScene.reset();
    aiBoth = false;
    startedInScene_ = false;
  }

 private:
  static inline bool startedInScene_ = false;
};

}  // namespace kelvard
