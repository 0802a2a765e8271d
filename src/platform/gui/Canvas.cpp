/*
 * Walks from an object up its ancestors to find the outermost canvas, and fills a canvas from
 * scene fields.
 */
#include "platform/gui/Canvas.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(Canvas);

Canvas* Canvas::RootOf(const GameObject& object) {
  Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // Overwritten on each hit, so the topmost one wins.
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  return root;
}

void Canvas::ApplyFields(const SceneFields& fields) { fields.Get("sortingOrder", sortingOrder); }

}  // namespace platform
