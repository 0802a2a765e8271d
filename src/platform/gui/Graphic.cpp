/*
 * Reads the colour and raycast flag of a graphic from scene fields.
 */
#include "platform/gui/Graphic.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

void Graphic::ApplyFields(const SceneFields& fields) {
  fields.Get("color", color);
  fields.Get("raycastTarget", raycastTarget);
}

}  // namespace platform
