#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Selectable.h"
#include "platform/gui/Text.h"

namespace platform {

// A one-line retained-UI text field. A tap focuses it (the caret goes to the
// end); while focused it takes the frame's typed text (Input::inputString:
// "\b" erases before the caret, "\n" or the Return key ends the edit), the
// Left and Right arrows move the caret, and the desktop shows its on-screen
// text input. A tap elsewhere, Escape, or the field being disabled also ends
// the edit. `textComponent` shows the text (a password as one "*" a
// character) with the caret; `placeholder` shows while the text is empty.
class InputField : public Selectable {
 public:
  enum class ContentType { Standard = 0, Password = 7, EmailAddress = 5 };

  // The text as typed. Code may set it directly (that raises no notice);
  // SetText raises onValueChanged.
  std::string text;
  ContentType contentType = ContentType::Standard;
  // The most characters (code points) the player can type; 0 for no limit.
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;

  // Each change the player makes (typing, erasing) and each SetText that changes the text.
  Event<const std::string&> onValueChanged;
  // The edit ended: Return, Escape, a tap elsewhere, the field disabled.
  Event<const std::string&> onEndEdit;

  bool isFocused() const;
  // Focuses the field (ending another field's edit) with the caret at the end.
  void ActivateInputField();
  // Ends the edit (raising onEndEdit) when focused.
  void DeactivateInputField();
  // The caret, in characters from the start of the text.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);

  // Sets the text, cut to the limit, raising onValueChanged when it changed.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  // What the field draws for its text: the text, or "*" a character for a password.
  std::string DisplayText() const;

  // Applies typed text as the player's keys would, focused or not (the
  // frame's input reaches it through Update).
  void Type(std::string_view typed);

  // The field being edited, or nullptr.
  static InputField* Focused();

  void Click() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ApplyFields(const SceneFields& fields) override;

 private:
  void Insert(std::string_view typed);
  void EraseBeforeCaret();
  void Changed();
  void Refresh();
  int Length() const;
  std::string Limited(std::string value) const;
  // The frame's typed text was taken already (a field focused and typed in one frame).
  int takenFrame_ = -1;
  int caret_ = 0;
};

}  // namespace platform
