#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class Button;
}

namespace kelvard {

// Clears the active scene for a developer: every root object of the scene
// goes, except its own and those kept across scenes (the game manager).
class KillScene : public platform::Component {
 public:
  // Scene field "button": the button that calls KILLKILLKILL.
  platform::Ref<platform::Button> button;

  static KillScene* Instance() { return instance_.get(); }

  // Returns how many objects were destroyed.
  int KILLKILLKILL();

  void Awake() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  int clickToken_ = 0;
  static inline platform::Ref<KillScene> instance_;
};

}  // namespace kelvard
