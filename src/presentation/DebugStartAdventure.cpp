/*
 * Wires a small panel that launches adventures by number. Awake either destroys the object or
 * closes the panel and hooks up the buttons, keeping the tokens OnDestroy needs to unhook them.
 * While enabled, the component also listens to the adventure manager, whose state changes close
 * the panel and decide whether its toggle shows. A start request runs from the text field through
 * WholeNumber to Start.
 */
#include "presentation/DebugStartAdventure.h"

#include <charconv>
#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"

namespace kelvard {

KELVARD_COMPONENT(DebugStartAdventure);

namespace {
// The entire text has to be the number: "12" gives 12, while "12a", " 12", "+12", an empty text
// and a value too large for int give nothing.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}
}  // namespace

void DebugStartAdventure::Awake() {
  if (!platform::Debug::isDebugBuild()) {
    platform::GameObject::Destroy(gameObject());
    return;
  }
  if (menuToggle) menuToggle->SetActive(true);
  if (menuContents) menuContents->SetActive(false);
  if (menuToggle) {
    if (auto* button = menuToggle->GetComponent<platform::Button>()) toggleToken_ = button->onClick.Add([this] { Toggle(); });
  }
  if (startButton) startToken_ = startButton->onClick.Add([this] { StartAdventure(); });
  if (closeButton) closeToken_ = closeButton->onClick.Add([this] { Toggle(); });
}

void DebugStartAdventure::OnEnable() {
  stateChanged_ = platform::EventSubscription<AdventureManager::State>(
      AdventureManager::StateChanged, [this](AdventureManager::State state) { OnStateChanged(state); });
}

void DebugStartAdventure::OnDisable() { stateChanged_.Reset(); }

void DebugStartAdventure::OnDestroy() {
  // A token still at 0 means Awake added no handler, as when it destroyed the object and returned
  // early.
  if (menuToggle && toggleToken_) {
    if (auto* button = menuToggle->GetComponent<platform::Button>()) button->onClick.Remove(toggleToken_);
  }
  if (startButton && startToken_) startButton->onClick.Remove(startToken_);
  if (closeButton && closeToken_) closeButton->onClick.Remove(closeToken_);
}

void DebugStartAdventure::OnStateChanged(AdventureManager::State state) {
  if (menuToggle) menuToggle->SetActive(state != AdventureManager::State::Closed);
  if (menuContents) menuContents->SetActive(false);
}

void DebugStartAdventure::Toggle() {
  // The toggle takes over the panel's previous state, so opening the panel hides the toggle and
  // closing it brings the toggle back.
  const bool showing = menuContents && menuContents->activeSelf();
  if (menuContents) menuContents->SetActive(!showing);
  if (menuToggle) menuToggle->SetActive(showing);
}

bool DebugStartAdventure::StartAdventure() {
  if (!inputField) return false;
  const std::optional<int> id = WholeNumber(inputField->text);
  // Cleared only after parsing, since the number is read from this same text.
  inputField->text.clear();
  if (!id) return false;
  return Start(*id);
}

bool DebugStartAdventure::Start(int entryPointId) {
  const auto entry = AdventureManager::content().GetEntrypoint(entryPointId);
  if (!entry) return false;
  // Both lookups come before the manager instance is requested, so an unknown id returns without
  // touching it.
  const auto screen = AdventureManager::content().GetScreen(entry->screenId, entryPointId);
  if (!screen) return false;
  AdventureManager::EnsureInstance().StartAdventure(entryPointId, screen);
  return true;
}

void DebugStartAdventure::ApplyFields(const platform::SceneFields& fields) {
  menuToggle = platform::Ref<platform::GameObject>(fields.ObjectRef("menuToggle"));
  menuContents = platform::Ref<platform::GameObject>(fields.ObjectRef("menuContents"));
  if (auto* text = fields.ComponentRef<platform::Text>("inputField")) inputField = platform::Ref<platform::Text>(text);
  if (auto* b = fields.ComponentRef<platform::Button>("startButton")) startButton = platform::Ref<platform::Button>(b);
  if (auto* b = fields.ComponentRef<platform::Button>("closeButton")) closeButton = platform::Ref<platform::Button>(b);
}

}  // namespace kelvard
