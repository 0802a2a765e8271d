#pragma once

#include "platform/engine/Component.h"

namespace platform {

// Fades and locks a whole retained-UI subtree: alpha multiplies down the tree
// (through nested groups), and a group that is not interactable, or does not
// block raycasts, makes everything below it so.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined effect of the enabled groups on an object and its ancestors.
  struct Effect {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Effect EffectOn(const GameObject& object);

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
