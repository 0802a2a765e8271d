#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/ButtonSubscription.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class Renderer;
class TextMesh;
namespace net {
class WebOperation;
}
}  // namespace platform

namespace kelvard {

// The title screen's message board: short texts of the game API shown one
// at a time, with next and previous buttons and an action button that opens
// the address tied to the text on show (shown only for a text with a web
// address). Fetched once when the board starts; the background hides when
// there is nothing to show.
class ServerMessage : public platform::Component {
 public:
  struct Message {
    std::string text;
    std::optional<std::string> action;
  };

  platform::Ref<platform::Renderer> background;
  platform::Ref<platform::TextMesh> textObject;
  std::vector<Message> messages;
  platform::Ref<GenericButton> nextButton;
  platform::Ref<GenericButton> previousButton;
  platform::Ref<GenericButton> actionButton;
  int index = 0;

  // The board's reply: "MESSAGE:" (any letter case), then entries separated
  // by "|", each a text and, after its first "^", an address. None when the
  // prefix is missing.
  static std::optional<std::vector<Message>> ParseReply(std::string_view body);
  static std::vector<Message> ParseMessages(std::string_view text);

  void Next();
  void Previous();
  void DoAction();
  void OnButtonPress(GenericButton& button);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine GetMessage();
  void Show(std::string_view text);
  void Fill(std::vector<Message> texts, bool filled);
  void RefreshActionButton();

  std::shared_ptr<platform::net::WebOperation> request_;
  std::vector<ButtonSubscription> presses_;
};

}  // namespace kelvard
