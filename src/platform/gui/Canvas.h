#pragma once

#include "platform/engine/Component.h"

namespace platform {

// The root of a retained-UI tree, drawn over the 3D world and covering the
// screen. Disabling the component hides everything under it; a higher
// sortingOrder draws over a lower one.
class Canvas : public Component {
 public:
  int sortingOrder = 0;

  // The outermost canvas above (or on) an object, or nullptr.
  static Canvas* RootOf(const GameObject& object);

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
