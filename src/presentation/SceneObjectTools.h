#pragma once

#include "platform/engine/GameObject.h"

namespace kelvard {

class SceneObjectTools {
 public:
  // The root's own component, else the first found depth first through its
  // children in order; null when none has one.
  template <class T>
  static T* FindComponentInTree(const platform::GameObject& objRoot) {
    if (T* own = objRoot.GetComponent<T>()) return own;
    for (const platform::Transform* child : objRoot.transform().children()) {
      if (T* found = FindComponentInTree<T>(child->gameObject())) return found;
    }
    return nullptr;
  }
};

}  // namespace kelvard
