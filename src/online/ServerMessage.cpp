/*
 * Fetches the board's texts once at start, if the network is reachable, and lets the player step
 * through them. GetMessage passes the reply through ParseReply to Fill; Fill, Next and Previous
 * share `messages` and `index` and set the arrows and action button to match the text on show.
 * Presses arrive through OnButtonPress while the component is enabled. A new list should go
 * through Fill, which resets the index and the controls along with it.
 */
#include "online/ServerMessage.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/GameStats.h"
#include "core/GameVersion.h"
#include "online/PriorityMessage.h"
#include "online/VarnelAPI.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Trace.h"
#include "platform/gui/TextMesh.h"
#include "platform/net/WebClient.h"
#include "platform/os/OS.h"
#include "presentation/GenericButton.h"

namespace kelvard {

KELVARD_COMPONENT(ServerMessage);

namespace {

constexpr std::string_view kPrefix = "MESSAGE:";

template <class T>
void SetShown(const platform::Ref<T>& control, bool shown) {
  if (control) control->gameObject().SetActive(shown);
}

bool Blank(std::string_view text) {
  // An empty text counts as blank too. The cast is needed because isspace is undefined for
  // negative char values.
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

}  // namespace

std::vector<ServerMessage::Message> ServerMessage::ParseMessages(std::string_view text) {
  std::vector<Message> parsed;
  std::size_t start = 0;
  // For "a^x||b" this gives text "a" with action "x", skips the empty entry at 4, and gives "b"
  // without an action; then start is 7, past the size of 6, and the loop ends.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('|', start), text.size());
    const std::string_view entry = text.substr(start, end - start);
    if (!entry.empty()) {
      const std::size_t caret = entry.find('^');
      if (caret == std::string_view::npos) {
        parsed.push_back({std::string(entry), std::nullopt});
      } else {
        // Only the first caret splits, so later ones stay in the address. A text ending in a caret
        // gets an empty action, which differs from having none.
        parsed.push_back({std::string(entry.substr(0, caret)), std::string(entry.substr(caret + 1))});
      }
    }
    start = end + 1;
  }
  return parsed;
}

std::optional<std::vector<ServerMessage::Message>> ServerMessage::ParseReply(std::string_view body) {
  // The length test comes first so that the loop below can index the body up to the prefix's
  // length. Only the body's letters are raised, as the prefix is already in capitals: "message:Hi"
  // yields "Hi".
  if (body.size() < kPrefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(body[i])) != kPrefix[i]) return std::nullopt;
  }
  return ParseMessages(body.substr(kPrefix.size()));
}

void ServerMessage::OnEnable() {
  // Starting from an empty list keeps a repeated enable from subscribing twice and handling one
  // press as two.
  presses_.clear();
  for (const auto* button : {&nextButton, &previousButton, &actionButton}) {
    if (*button) presses_.emplace_back(**button, [this](GenericButton& b) { OnButtonPress(b); });
  }
}

void ServerMessage::OnDisable() { presses_.clear(); }

void ServerMessage::OnDestroy() {
  // A fetch still running is cancelled when the board goes away; after a finished one request_ is
  // already empty.
  if (request_) request_->Cancel();
  request_.reset();
}

void ServerMessage::Start() {
  if (platform::OS::IsNetworkReachable()) StartRoutine(GetMessage());
}

void ServerMessage::OnButtonPress(GenericButton& button) {
  if (nextButton.get() == &button) {
    Next();
  } else if (previousButton.get() == &button) {
    Previous();
  } else if (actionButton.get() == &button) {
    DoAction();
  }
}

platform::Routine ServerMessage::GetMessage() {
  platform::net::WebRequest request;
  request.url = VarnelAPI::GetKelvardUrl("messages") + "?getaction=1&platform=android";
  request.endpoint = "messages";
  request.headers = {{"X-HTTP-Method-Override", "GET"}, {"content-type", "application/json"}};
  request_ = VarnelAPI::GameApiRequest(std::move(request));
  // The local pointer keeps the operation alive after request_ is reset, and `response` below
  // refers into it. The member is there so that OnDestroy can cancel the fetch.
  const auto operation = request_;
  while (!operation->IsDone()) co_await platform::NextFrame();
  request_.reset();
  const platform::net::WebResponse& response = operation->Response();
  if (!response.transportOk) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogError("Message error:" + response.error);
    // Hidden whole, arrows too: a failed fetch left the next arrow on an empty board.
    Fill({}, false);
    co_return;
  }
  auto parsed = ParseReply(response.body);
  if (GameVersion::ShouldDebug()) {
    if (parsed) {
      platform::Debug::Log(response.body);
    } else {
      platform::Debug::LogError("Message contained no message.\n" + response.body);
    }
  }
  // The flag is stored before the list is moved out, and it stays true for a reply with the prefix
  // but no entries.
  const bool filled = parsed.has_value();
  Fill(filled ? std::move(*parsed) : std::vector<Message>{}, filled);
  platform::Trace::Line("messageboard: " + std::to_string(messages.size()) + " texts");
}

void ServerMessage::Fill(std::vector<Message> texts, bool filled) {
  messages = std::move(texts);
  if (background) background->SetEnabled(filled);
  if (!filled) Show("");
  SetShown(nextButton, !messages.empty());
  SetShown(previousButton, false);
  // The index must be back at 0 before RefreshActionButton, which looks up the action of the text
  // at that index.
  index = 0;
  if (!messages.empty()) Show(messages.front().text);
  RefreshActionButton();
}

void ServerMessage::RefreshActionButton() {
  // Offered only for a text whose address the button would open.
  const bool inside = index >= 0 && index < static_cast<int>(messages.size());
  const auto* action = inside ? &messages[static_cast<std::size_t>(index)].action : nullptr;
  SetShown(actionButton, action && *action && IsWebAddress(**action));
}

void ServerMessage::Show(std::string_view text) {
  if (textObject) textObject->text = std::string(text);
}

void ServerMessage::Next() {
  const int count = static_cast<int>(messages.size());
  // At the last text the index stays put. With three texts, a press at 0 moves to 1 and shows both
  // arrows; the next moves to 2 and hides the next arrow.
  if (index + 1 < count) ++index;
  if (index >= 0 && index < count) {
    Show(messages[static_cast<std::size_t>(index)].text);
    SetShown(nextButton, index < count - 1);
    SetShown(previousButton, count >= 2);
    RefreshActionButton();
  }
}

void ServerMessage::Previous() {
  const int count = static_cast<int>(messages.size());
  if (index >= 1) --index;
  if (index >= 0 && index < count) {
    Show(messages[static_cast<std::size_t>(index)].text);
    // Stepping back from 1 to 0 hides this arrow, while the next one stays available as long as
    // there are at least two texts.
    SetShown(previousButton, index > 0);
    SetShown(nextButton, count >= 2);
    RefreshActionButton();
  }
}

void ServerMessage::DoAction() {
  if (index < 0 || index >= static_cast<int>(messages.size())) return;
  const auto& action = messages[static_cast<std::size_t>(index)].action;
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Do action: " + action.value_or(""));
  // DoAction is public and can be called while the button is hidden, so it repeats the checks
  // itself. Without an action, with a blank one or without a network nothing is logged as a web
  // link or opened.
  if (!action || Blank(*action) || !platform::OS::IsNetworkReachable()) return;
  // The address comes from the server: only web pages are opened.
  if (!IsWebAddress(*action)) {
    platform::Debug::LogWarning("Board action is no web address; not opened");
    return;
  }
  GameStats::Log("weblink", {{"url", *action}});
  platform::OS::OpenUrl(*action);
}

void ServerMessage::ApplyFields(const platform::SceneFields& fields) {
  const auto component = [&fields]<class T>(std::string_view key, platform::Ref<T>& out) {
    // A field the scene does not set keeps its current reference, and the code above tests each
    // control before using it.
    if (auto* c = fields.ComponentRef<T>(key)) out = platform::Ref<T>(*c);
  };
  component("background", background);
  component("textObject", textObject);
  component("nextButton", nextButton);
  component("previousButton", previousButton);
  component("actionButton", actionButton);
}

}  // namespace kelvard
