/*
 * Keeps a first-in, first-out queue of sheets whose front is the one shown, drawn and answered.
 * Show appends and makes sure a view object exists; the view's GUI pass calls Draw, which hands a
 * tapped button to Press. Press removes the front sheet, announces the next and then runs the
 * answer. The queue has no lock, so calls must not overlap across threads.
 */
#include "platform/services/ServiceSheet.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"

namespace platform {
namespace {

struct Sheet {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  ServiceSheet::Answer answer;
};

std::deque<Sheet>& Sheets() {
  static std::deque<Sheet> sheets;
  return sheets;
}

// Draws the top sheet over every screen of the game.
class ServiceSheetView : public Component {
 public:
  void OnGUI() override { ServiceSheet::Draw(); }
};

void EnsureView() {
  // Without an engine the sheet is still queued and can be answered through Press. The object's
  // name is what prevents a second view.
  if (!Engine::HasCurrent() || GameObject::Find("ServiceSheet")) return;
  GameObject& object = GameObject::Create("ServiceSheet");
  object.AddComponent<ServiceSheetView>();
  GameObject::DontDestroyOnLoad(object);
}

void Announce() {
  if (!Sheets().empty()) Trace::Line("service: " + Sheets().front().title);
}

}  // namespace

void ServiceSheet::Show(std::string title, std::string text, std::vector<std::string> buttons, Answer answer) {
  Sheets().push_back(Sheet{std::move(title), std::move(text), std::move(buttons), std::move(answer)});
  // Traced now only if it is at the front; a waiting sheet is traced when Press brings it forward.
  if (Sheets().size() == 1) Announce();
  EnsureView();
}

std::optional<std::string> ServiceSheet::CurrentTitle() {
  if (Sheets().empty()) return std::nullopt;
  return Sheets().front().title;
}

std::optional<std::string> ServiceSheet::CurrentText() {
  if (Sheets().empty()) return std::nullopt;
  return Sheets().front().text;
}

std::vector<std::string> ServiceSheet::CurrentButtons() {
  if (Sheets().empty()) return {};
  return Sheets().front().buttons;
}

bool ServiceSheet::Press(const std::string& button) {
  if (Sheets().empty()) return false;
  const auto& buttons = Sheets().front().buttons;
  if (std::find(buttons.begin(), buttons.end(), button) == buttons.end()) return false;
  // Moved out before the pop, which would otherwise destroy the answer about to be called.
  Sheet sheet = std::move(Sheets().front());
  Sheets().pop_front();
  Announce();
  // Answered after it is gone, so the answer may show another sheet.
  if (sheet.answer) sheet.answer(button);
  return true;
}

void ServiceSheet::Clear() { Sheets().clear(); }

void ServiceSheet::Draw() {
  if (Sheets().empty()) return;
  const Sheet& sheet = Sheets().front();
  // A screen 400 wide gives 360, one 1000 wide gives the full 520.
  const float width = std::min(520.0f, Screen::width * 0.9f);
  const float buttonHeight = 44.0f;
  const float height = 170.0f + buttonHeight;
  const Rect frame{(Screen::width - width) / 2.0f, (Screen::height - height) / 2.0f, width, height};
  const int depth = GUI::depth;
  GUI::depth = -100;
  GUI::Box(frame, sheet.title);
  GUI::Label(Rect{frame.x + 20.0f, frame.y + 40.0f, width - 40.0f, 100.0f}, sheet.text);
  // At least 1, so a sheet without buttons does not divide by zero below.
  const float count = static_cast<float>(std::max<std::size_t>(1, sheet.buttons.size()));
  const float gap = 10.0f;
  // Side margins and gaps come off first: two buttons in a 520 frame get (520 - 40 - 10) / 2 = 235
  // each.
  const float buttonWidth = (width - 40.0f - gap * (count - 1.0f)) / count;
  std::optional<std::string> pressed;
  for (std::size_t i = 0; i < sheet.buttons.size(); ++i) {
    const Rect r{frame.x + 20.0f + static_cast<float>(i) * (buttonWidth + gap), frame.y + height - buttonHeight - 16.0f,
                 buttonWidth, buttonHeight};
    if (GUI::Button(r, sheet.buttons[i])) pressed = sheet.buttons[i];
  }
  GUI::depth = depth;
  // Waits until the loop is done and the depth restored, because Press removes the sheet that the
  // loop reads and its answer may run other code.
  if (pressed) Press(*pressed);
}

}  // namespace platform
