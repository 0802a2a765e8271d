#pragma once

#include "career/AdventureManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace kelvard {

// A debug build's panel that starts any adventure by its entry-point id.
// Gone at once from any other build.
class DebugStartAdventure : public platform::Component {
 public:
  // The button that opens the panel, the panel, and the field the id is typed in.
  platform::Ref<platform::GameObject> menuToggle;
  platform::Ref<platform::GameObject> menuContents;
  platform::Ref<platform::Text> inputField;
  // The panel's buttons (scene data): start the typed adventure, close the panel.
  platform::Ref<platform::Button> startButton;
  platform::Ref<platform::Button> closeButton;

  void Toggle();
  // Starts the adventure of the typed id when it has an entry point and a first screen;
  // empties the field in every case. True when one was started.
  bool StartAdventure();
  // Opens that entry point's first screen in the overlay; false when the content has no such adventure.
  static bool Start(int entryPointId);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void OnStateChanged(AdventureManager::State state);

  platform::EventSubscription<AdventureManager::State> stateChanged_;
  int toggleToken_ = 0;
  int startToken_ = 0;
  int closeToken_ = 0;
};

}  // namespace kelvard
