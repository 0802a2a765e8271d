/*
 * Edits one line of text with a caret counted in code points, while the string itself is held as
 * UTF-8 bytes. A click focuses the field; Update then feeds typed text to Type, which splits it
 * into insertions, erasures and the end of the edit. The focus is one reference shared by all
 * fields, so taking it ends the edit elsewhere. Changes pass through Refresh, which brings the
 * linked components up to date before listeners are told.
 */
#include "platform/gui/InputField.h"

#include <algorithm>
#include <array>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/gui/UiFields.h"
#include "platform/text/Utf8.h"

namespace platform {

KELVARD_COMPONENT(InputField);

namespace {

// One field is edited at a time, as one keyboard types into one place.
Ref<InputField>& FocusedRef() {
  static Ref<InputField> focused;
  return focused;
}

}  // namespace

InputField* InputField::Focused() { return FocusedRef().get(); }

bool InputField::isFocused() const { return FocusedRef().get() == this; }

int InputField::Length() const { return static_cast<int>(text::Utf8Length(text)); }

std::string InputField::Limited(std::string value) const {
  // Sanitised first so that characters can be counted; the cut then falls between them. With a
  // limit of 2, "aéb" keeps "aé", which is three bytes.
  value = text::Utf8Sanitised(value);
  if (characterLimit > 0 && text::Utf8Length(value) > static_cast<std::size_t>(characterLimit)) {
    value.resize(text::Utf8Offset(value, static_cast<std::size_t>(characterLimit)));
  }
  return value;
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (isFocused()) return;
  // The other field's onEndEdit runs here, before this field holds the focus.
  if (InputField* other = Focused()) other->DeactivateInputField();
  FocusedRef() = Ref<InputField>(this);
  // Typed text of the frame that focused the field was meant for whatever
  // had the keyboard before.
  takenFrame_ = Time::frameCount;
  caret_ = Length();
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // The focus goes first, so Refresh hides the caret and a repeated call from an onEndEdit
  // listener returns at once.
  FocusedRef() = nullptr;
  Refresh();
  onEndEdit.Raise(text);
}

void InputField::SetCaretPosition(int position) {
  caret_ = std::clamp(position, 0, Length());
  Refresh();
}

void InputField::SetTextWithoutNotify(std::string value) {
  text = Limited(std::move(value));
  caret_ = std::clamp(caret_, 0, Length());
  Refresh();
}

void InputField::SetText(std::string value) {
  const std::string before = text;
  SetTextWithoutNotify(std::move(value));
  // Compared after the cut: at a limit of 3, setting "abcd" over "abc" raises nothing.
  if (text != before) onValueChanged.Raise(text);
}

std::string InputField::DisplayText() const {
  if (contentType == ContentType::Password) return std::string(text::Utf8Length(text), '*');
  return text;
}

void InputField::Changed() {
  Refresh();
  onValueChanged.Raise(text);
}

void InputField::Insert(std::string_view typed) {
  std::string clean;
  // Works byte by byte; the unsigned cast keeps the bytes of multi-byte characters, which are
  // negative where char is signed.
  for (const char c : text::Utf8Sanitised(typed)) {
    // A one-line field holds no control characters (a pasted tab or line break).
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
  }
  if (clean.empty()) return;
  if (characterLimit > 0) {
    // With a limit of 5 and "abc" in the field, room is 2 and "xyz" goes in as "xy".
    const std::size_t room = static_cast<std::size_t>(std::max(0, characterLimit - Length()));
    if (text::Utf8Length(clean) > room) clean.resize(text::Utf8Offset(clean, room));
    if (clean.empty()) return;
  }
  // Code may have assigned a shorter text since the last Refresh.
  caret_ = std::clamp(caret_, 0, Length());
  const std::size_t at = text::Utf8Offset(text, static_cast<std::size_t>(caret_));
  text.insert(at, clean);
  caret_ += static_cast<int>(text::Utf8Length(clean));
  Changed();
}

void InputField::EraseBeforeCaret() {
  caret_ = std::clamp(caret_, 0, Length());
  if (caret_ == 0) return;
  // For "aé" with the caret at 2 this gives bytes 1 to 3, so both bytes of "é" go.
  const std::size_t from = text::Utf8Offset(text, static_cast<std::size_t>(caret_ - 1));
  const std::size_t to = text::Utf8Offset(text, static_cast<std::size_t>(caret_));
  text.erase(from, to - from);
  --caret_;
  Changed();
}

void InputField::Type(std::string_view typed) {
  std::size_t runStart = 0;
  // The extra step at typed.size() flushes the last run. In an empty field, "ab\bc\n" inserts
  // "ab", erases "b", inserts "c" and ends the edit with "ac".
  for (std::size_t i = 0; i <= typed.size(); ++i) {
    const bool end = i == typed.size();
    if (!end && typed[i] != '\b' && typed[i] != '\n' && typed[i] != '\r') continue;
    Insert(typed.substr(runStart, i - runStart));
    runStart = i + 1;
    if (end) break;
    if (typed[i] == '\b') {
      EraseBeforeCaret();
    } else {
      DeactivateInputField();
      return;  // what follows Return was not typed into this field
    }
  }
}

void InputField::Click() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  ActivateInputField();
}

void InputField::Update() {
  if (!isFocused()) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  // Activation sets takenFrame_ too, so the arrows, Return and Escape also wait for the next
  // frame.
  if (takenFrame_ == Time::frameCount) return;
  takenFrame_ = Time::frameCount;
  if (Input::GetKeyDown(KeyCode::LeftArrow)) SetCaretPosition(caret_ - 1);
  if (Input::GetKeyDown(KeyCode::RightArrow)) SetCaretPosition(caret_ + 1);
  const std::string typed = Input::inputString();
  if (!typed.empty()) Type(typed);
  // A line break in the typed text may have ended the edit already.
  if (!isFocused()) return;
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Escape)) DeactivateInputField();
}

// Picks up text that code assigned directly, without a setter, since the last Refresh.
void InputField::LateUpdate() { Refresh(); }

void InputField::Refresh() {
  caret_ = std::clamp(caret_, 0, Length());
  const std::string shown = DisplayText();
  if (textComponent) {
    textComponent->text = shown;
    textComponent->supportRichText = false;  // typed "<b>" is text, not markup
    textComponent->caretByte = -1;
    if (isFocused()) {
      // Each "*" is one byte, so for a password the caret index serves as it is; a plain "é" with
      // the caret at 1 needs byte 2.
      const std::size_t at = contentType == ContentType::Password ? static_cast<std::size_t>(caret_)
                                                                  : text::Utf8Offset(text, static_cast<std::size_t>(caret_));
      textComponent->caretByte = static_cast<int>(at);
    }
  }
  if (placeholder) placeholder->SetEnabled(text.empty());
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnDestroy() {
  // Unlike OnDisable, this raises no onEndEdit and leaves the linked components alone.
  if (isFocused()) FocusedRef() = nullptr;
}

void InputField::ApplyFields(const SceneFields& fields) {
  Selectable::ApplyFields(fields);
  fields.Get("characterLimit", characterLimit);
  // The limit must be settled before the text is cut to it below; a negative one becomes 0,
  // meaning no limit.
  characterLimit = std::max(0, characterLimit);
  fields.Get("text", text);
  text = Limited(text);
  if (const Json* v = fields.Find("contentType")) {
    if (v->is_string()) {
      const std::string name = v->get<std::string>();
      if (name == "Standard") contentType = ContentType::Standard;
      if (name == "Password") contentType = ContentType::Password;
      if (name == "EmailAddress") contentType = ContentType::EmailAddress;
    } else if (v->is_number_integer()) {
      const int n = v->get<int>();
      // Only numbers that ContentType defines are cast; other numbers, like unknown names, leave
      // the type as it was.
      if (n == 0 || n == 5 || n == 7) contentType = static_cast<ContentType>(n);
    }
  }
  if (GameObject* g = fields.ObjectRef("textComponent")) textComponent = Ref<Text>(g->GetComponent<Text>());
  if (GameObject* g = fields.ObjectRef("placeholder")) placeholder = Ref<Graphic>(g->GetComponent<Graphic>());
  caret_ = Length();
  Refresh();
}

}  // namespace platform
