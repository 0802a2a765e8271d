#pragma once

#include <optional>
#include <string>

#include "core/Gender.h"

namespace kelvard {

class AdventureAutoPlay;

// Switches a developer sets on the command line of a debug build. Release
// builds ignore them.
class DeveloperOptions {
 public:
  // Start in this scene once the game loader has finished, instead of resuming.
  static inline std::optional<std::string> startScene;
  // The computer opponent's decisions drive the player's fighter too.
  static inline bool aiBoth = false;

  // A level-1 life of this gender begins when none lives (Undefined: none asked for).
  static inline Gender newLife = Gender::Undefined;
  static inline std::optional<int> startAdventure;
  static inline bool autoChoose = false;
  // With autoChoose: the lives the run plays to their funerals before it ends.
  static inline std::optional<int> lives;

  static bool Enabled();
  // Called by the game loader before it resumes: begins the asked-for life.
  static void PrepareRun();
  // Made once the engine runs: opens the asked-for adventure and plays by
  // itself; the self-playing driver, or nullptr when none was asked for.
  static AdventureAutoPlay* InstallAdventureRun();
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
    newLife = Gender::Undefined;
    startAdventure.reset();
    autoChoose = false;
    lives.reset();
  }

 private:
  static inline bool startedInScene_ = false;
};

}  // namespace kelvard
