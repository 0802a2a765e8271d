#pragma once

#include "platform/engine/Input.h"
#include "platform/gui/GuiContext.h"

namespace platform {

class Engine;

// Connects the GUI to the engine's frame: each GUI pass reads the pointer,
// lets the retained UI handle it, then runs every OnGUI between
// GuiContext::BeginPass and EndPass.
class GuiLayer {
 public:
  static void Install(Engine& engine);
  // The frame's pointer in GUI coordinates (the mouse, else the first touch).
  static GuiInput ReadInput(const InputState& input);
};

}  // namespace platform
