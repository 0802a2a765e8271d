#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace kelvard {

// The first scene: fixes orientation and frame rate, then loads the loader scene.
class SplashScreen : public platform::Component {
 public:
  static bool SplashInitComplete() { return splashInitComplete_; }

  std::string splashTexture;
  platform::Vector2 splashImageSize{320.0f, 320.0f};

  void Start() override;
  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;

  // A new run starts before the splash again.
  static void ResetSplash() { splashInitComplete_ = false; }

 private:
  platform::Routine SplashRoutine();

  static inline bool splashInitComplete_ = false;
};

}  // namespace kelvard
