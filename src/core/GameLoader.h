#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace kelvard {

// The loader scene's start-up: signs in, loads the saved game, waits a few
// frames and then resumes the saved life or opens the title scene.
class GameLoader : public platform::Component {
 public:
  int fakeLoadCycles = 32;
  int fakeLoadCyclesSignedIn = 84;

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;

  // Once; later calls do nothing.
  void StartGame();

 private:
  platform::Routine StartUp();
  static void ApplyQuality();

  bool splashEnded = false;
};

}  // namespace kelvard
