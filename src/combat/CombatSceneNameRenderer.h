#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "career/Adventure.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class Image;
class Text;
}  // namespace platform

namespace kelvard {

class Combat;

// The arena title: the place's name and why the fight is fought, over a black
// cover that lifts as the duel's intro begins. Without a cause to tell there
// is no title.
class CombatSceneNameRenderer : public platform::Component {
 public:
  platform::Ref<platform::Text> label;
  platform::Ref<platform::Text> causeLabel;
  platform::Ref<platform::Image> background;
  platform::Ref<platform::CanvasGroup> canvasGroup;
  platform::Ref<platform::CanvasGroup> labelRoot;
  platform::Ref<Combat> combatManager;
  bool isTransitionOut = false;

  // The arena title of each fighting place.
  static const std::map<Adventure::Tag, std::string>& sceneNames();
  // A scene's own name as a title: "Arena-DarkForest" reads "Dark Forest".
  static std::string NameFromScene(const std::string& sceneName);

  // The place of death as the chronicle tells it ("the Hillfort"), from the
  // first tag of a choice that names a fighting place; none when no tag does.
  static std::optional<std::string> GetSceneName(const std::vector<Adventure::Tag>& tags);
  // The title of the current fight; empty in the plain arena.
  std::string GetSceneName() const;

  void Init(Combat& combat);
  // Sets the motivation line; false when the fight has none.
  bool SetCauseText();
  void ForceHide();
  // ForceHide once the scene has run a second or the fight is on.
  void Hide();

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  float loadedAt_ = 0.0f;
};

}  // namespace kelvard
