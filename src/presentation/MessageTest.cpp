/*
 * Draws a button in the immediate GUI that raises a banner with this component's title, text and
 * image.
 */
#include "presentation/MessageTest.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/GUI.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard {

KELVARD_COMPONENT(MessageTest);

void MessageTest::OnGUI() {
  using platform::GUI;
  // The depth is shared by all GUI drawing, so it is put back afterwards.
  const int saved = GUI::depth;
  GUI::depth = kDepth;
  if (GUI::Button({0, 100, 40, 40}, kCaption)) OverlayMessageManager::ShowMessage(title, text, image);
  GUI::depth = saved;
}

void MessageTest::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("title", title);
  fields.Get("text", text);
  fields.Get("image", image);
}

}  // namespace kelvard
