/*
 * Edits a name from on-screen key and button presses. OnEnable subscribes to the buttons and keys;
 * a letter key goes through OnKeyPress to ShowName, and Ok hands the result to the
 * CharacterCreation. OnEnable clears old subscriptions before adding new ones, so a repeated call
 * does not make one press count twice.
 */
#include "menus/NameChangeMenu.h"

#include <cctype>
#include <optional>

#include "core/CharacterData.h"
#include "menus/CharacterCreation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"
#include "presentation/KeyboardButton.h"

namespace kelvard {

KELVARD_COMPONENT(NameChangeMenu);

namespace {
// The letter of a letter key; none for every other key.
std::optional<char> LetterOf(platform::KeyCode key) {
  // Relies on the codes for A to Z being consecutive: the code two after A has offset 2 and gives
  // 'c'.
  const int offset = static_cast<int>(key) - static_cast<int>(platform::KeyCode::A);
  if (offset < 0 || offset >= 26) return std::nullopt;
  return static_cast<char>('a' + offset);
}
}  // namespace

void NameChangeMenu::OnEnable() {
  handlers_.Clear();
  handlers_.Add(backspace, [this](GenericButton& b) { OnButtonPress(b); });
  handlers_.Add(okButton, [this](GenericButton& b) { OnButtonPress(b); });
  handlers_.Add(cancelButton, [this](GenericButton& b) { OnButtonPress(b); });
  UnbindKeys();
  for (const auto& key : keyButtons) {
    // The token is kept beside its key because UnbindKeys needs both to remove the handler.
    if (key) keyTokens_.emplace_back(key, key->OnPress.Add([this](platform::KeyCode code) { OnKeyPress(code); }));
  }
}

void NameChangeMenu::OnDisable() {
  handlers_.Clear();
  UnbindKeys();
}

void NameChangeMenu::OnDestroy() { OnDisable(); }

void NameChangeMenu::UnbindKeys() {
  for (auto& [key, token] : keyTokens_) {
    if (key) key->OnPress.Remove(token);
  }
  keyTokens_.clear();
}

void NameChangeMenu::OnButtonPress(GenericButton& button) {
  if (backspace == &button) Backspace();
  if (okButton == &button) Ok();
  if (cancelButton == &button) Cancel();
}

void NameChangeMenu::OnKeyPress(platform::KeyCode key) {
  // With the default maxLength of 20 the twentieth letter is accepted and the next one ignored.
  if (static_cast<int>(characterName.size()) >= maxLength) return;
  const auto letter = LetterOf(key);
  if (!letter) return;
  // Just the first letter becomes a capital, so m, o, r typed into an empty name give "Mor".
  // Erasing the whole name brings the capital back.
  characterName += characterName.empty() ? static_cast<char>(std::toupper(static_cast<unsigned char>(*letter))) : *letter;
  ShowName();
}

void NameChangeMenu::Backspace() {
  // Calling pop_back on an empty string is undefined behaviour, hence the test.
  if (!characterName.empty()) characterName.pop_back();
  ShowName();
}

void NameChangeMenu::Ok() {
  // An empty name is not handed on, so the character keeps the one it has.
  if (characterName.empty() || !creationManager) return;
  creationManager->SetDefaultName(characterName, creationManager->tempChar->gender);
}

void NameChangeMenu::Cancel() {
  if (creationManager) characterName = creationManager->tempChar->name;
}

void NameChangeMenu::ShowName() {
  if (nameObject) nameObject->text = characterName;
}

void NameChangeMenu::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("characterName", characterName);
  fields.Get("maxLength", maxLength);
  creationManager = fields.ComponentRef<CharacterCreation>("creationManager");
  nameObject = fields.ComponentRef<platform::TextMesh>("nameObject");
  // Cleared first, so that applying the fields again does not list a key twice.
  keyButtons.clear();
  for (platform::GameObject* object : fields.ObjectRefs("keyButtons")) {
    if (KeyboardButton* key = object ? object->GetComponent<KeyboardButton>() : nullptr) keyButtons.emplace_back(*key);
  }
  cancelButton = fields.ComponentRef<GenericButton>("cancelButton");
  okButton = fields.ComponentRef<GenericButton>("okButton");
  backspace = fields.ComponentRef<GenericButton>("backspace");
}

}  // namespace kelvard
