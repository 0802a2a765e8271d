/*
 * Answers what text is on screen and presses controls by caption, across both the immediate and
 * the retained GUI.
 */
#include "platform/gui/GuiQuery.h"

#include <algorithm>

#include "platform/gui/GuiContext.h"
#include "platform/gui/TextMesh.h"
#include "platform/gui/UiQuery.h"

namespace platform {

std::vector<std::string> GuiQuery::VisibleTexts() {
  std::vector<std::string> out;
  for (const auto& c : GuiContext::Current().Commands()) {
    // Texture commands are skipped, as are texts that are empty, fully transparent or outside
    // their clip.
    if ((c.kind == GuiCommandKind::Label || c.kind == GuiCommandKind::Button || c.kind == GuiCommandKind::Box) &&
        !c.text.empty() && c.color.a > 0 && c.Visible()) {
      out.push_back(c.text);
    }
  }
  for (const auto& e : ui::CollectVisible()) {
    if (e.kind == ui::ElementKind::Text) out.push_back(e.text);
  }
  for (const TextMesh* t : ui::VisibleTextMeshes()) out.push_back(t->text);
  return out;
}

bool GuiQuery::IsTextVisible(std::string_view text) {
  const auto texts = VisibleTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool GuiQuery::Press(const std::string& caption) {
  // Queuing after a hit here as well could press a second control with the same caption.
  if (ui::PressButton(caption)) return true;
  GuiContext::Current().QueuePress(caption);
  return false;
}

}  // namespace platform
