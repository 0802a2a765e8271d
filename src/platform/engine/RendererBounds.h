#pragma once

#include "platform/engine/Math.h"

namespace platform {

class Renderer;

// The axis-aligned box in the world around what a renderer draws: a model's
// primitive unit box, or a figure's standing height, placed by the object's
// world position, rotation and scale. A renderer on an object scaled to
// nothing has a box of no size.
Bounds WorldBounds(const Renderer& renderer);

}  // namespace platform
