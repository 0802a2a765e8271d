/*
 * Draws one label across the screen width, when ScreenManager lets the GUI pass render.
 */
#include "presentation/FontTester.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(FontTester);

void FontTester::OnGUI() {
  if (!ScreenManager::RenderOnGUI) return;
  using platform::GUI;
  // The skin is shared GUI state, so it is restored afterwards; otherwise later drawing would use
  // this one.
  const auto saved = GUI::skin;
  if (guiSkin) GUI::skin = guiSkin;
  GUI::Label({0, 0, static_cast<float>(platform::Screen::width), kHeight}, text);
  GUI::skin = saved;
}

void FontTester::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("text", text);
  std::string skinName;
  fields.Get("guiSkin", skinName);
  if (!skinName.empty()) guiSkin = platform::GUISkin::Load("GuiSkins/" + skinName);
}

}  // namespace kelvard
