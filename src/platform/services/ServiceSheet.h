#pragma once

// The sheets an outside service shows over the game (a store's purchase
// sheet, the game services' screens): a title, a text and a row of buttons,
// drawn on top of everything and answered once. One sheet shows at a time;
// a later one waits behind it. Each shown sheet is traced "service: TITLE".

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ServiceSheet {
 public:
  using Answer = std::function<void(const std::string& button)>;

  static void Show(std::string title, std::string text, std::vector<std::string> buttons, Answer answer);
  // The sheet on top, if any.
  static std::optional<std::string> CurrentTitle();
  static std::optional<std::string> CurrentText();
  static std::vector<std::string> CurrentButtons();
  // Answers the sheet on top as if its button were tapped; false when there
  // is no sheet or no such button.
  static bool Press(const std::string& button);
  // Forgets every sheet without answering (a new run, tests).
  static void Clear();
  // Draws the sheet on top; the sheet's own view calls it from the GUI pass.
  static void Draw();
};

}  // namespace platform
