/*
 * Turns the engine's input snapshot into the GUI's pointer record, and hooks the GUI pass and the
 * per-component state reset into the engine.
 */
#include "platform/gui/GuiLayer.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/gui/EventSystem.h"

namespace platform {

GuiInput GuiLayer::ReadInput(const InputState& input) {
  GuiInput in;
  in.screenSize = {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
  // Input positions count y from the bottom, so it is flipped: 700 on a 720-pixel screen becomes
  // 20.
  const auto toGui = [&](Vector2 bottomLeft) { return Vector2{bottomLeft.x, in.screenSize.y - bottomLeft.y}; };
  // A mouse button's press, hold or release outranks touches; an idle mouse gives way to the first
  // touch.
  const bool mouseActive = input.mouseHeld[0] || input.mouseDown[0] || input.mouseUp[0] || input.touches.empty();
  if (mouseActive) {
    in.pointer = toGui({input.mousePosition.x, input.mousePosition.y});
    in.pointerDown = input.mouseHeld[0];
    in.pointerPressed = input.mouseDown[0];
    in.pointerReleased = input.mouseUp[0];
  } else {
    const Touch& t = input.touches.front();
    in.pointer = toGui(t.position);
    in.pointerPressed = t.phase == TouchPhase::Began;
    // A cancelled touch counts as a release, so the pointer is not left held down.
    in.pointerReleased = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    in.pointerDown = !in.pointerReleased;
  }
  in.scrollDelta = input.scrollDelta;
  return in;
}

void GuiLayer::Install(Engine& engine) {
  engine.SetGuiPass([&engine](const std::function<void()>& drawComponents) {
    const GuiInput in = ReadInput(engine.input());
    // The retained UI gets the same input ahead of the immediate controls.
    EventSystem::Current().Process(in);
    auto& context = GuiContext::Current();
    context.BeginPass(in);
    drawComponents();
    context.EndPass();
  });
  engine.SetGuiComponentPrologue([] { GuiContext::Current().ResetScriptState(); });
}

}  // namespace platform
