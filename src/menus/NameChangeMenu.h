#pragma once

#include <string>
#include <utility>
#include <vector>

#include "career/ButtonSubscriptions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}  // namespace platform

namespace kelvard {

class CharacterCreation;
class GenericButton;
class KeyboardButton;

// The on-screen keyboard of the finishing page: letter keys, backspace, OK
// (keeps a typed name as the character's and its default) and Cancel.
//
// Scene data: `characterName` (text), `maxLength` (int), `creationManager`
// (object with the CharacterCreation), `nameObject` (TextMesh object),
// `keyButtons` (array of objects with a KeyboardButton), `cancelButton`,
// `okButton`, `backspace` (objects with a GenericButton).
class NameChangeMenu : public platform::Component {
 public:
  std::string characterName = "Morningthaw";
  int maxLength = 20;
  platform::Ref<CharacterCreation> creationManager;
  platform::Ref<platform::TextMesh> nameObject;
  std::vector<platform::Ref<KeyboardButton>> keyButtons;
  platform::Ref<GenericButton> cancelButton;
  platform::Ref<GenericButton> okButton;
  platform::Ref<GenericButton> backspace;

  void OnButtonPress(GenericButton& button);
  void OnKeyPress(platform::KeyCode key);
  void Backspace();
  void Ok();
  void Cancel();
  // Shows the typed name.
  void ShowName();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void UnbindKeys();

  ButtonSubscriptions handlers_;
  std::vector<std::pair<platform::Ref<KeyboardButton>, int>> keyTokens_;
};

}  // namespace kelvard
