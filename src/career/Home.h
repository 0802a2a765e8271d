#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The root of a region scene. Until the region screens build on it, it only
// records whether the player has touched the screen in this scene (the
// follow camera speeds up after the first touch).
class Home : public platform::Component {
 public:
  // Raised once the region has placed its adventures and the avatar.
  static inline platform::Event<> OnLoadHome;

  // The player's spawn point in the region (its transform).
  platform::Ref<platform::GameObject> playerSpawnPos;
  // False when the scene starts; true from the first frame with a key or touch down.
  bool screenTapped = false;

  static Home* Instance() { return instance_.get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static inline platform::Ref<Home> instance_;
};

}  // namespace kelvard
