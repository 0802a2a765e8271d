/*
 * Shows queued popups one after another on a single reused panel. ShowPopup only adds to _queue;
 * Update takes the front popup when none is up, and Show fills the panel and starts the fade. A
 * click runs the button's action and then Close, which shows the next popup at once or hides the
 * panel. The lock guards the queue alone, so the remaining state must be touched on the main
 * thread only.
 */
#include "presentation/ModalDialogManager.h"

#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(ModalDialogManager);

namespace {
// The handler kept for a button: runs the caller's action when there is one.
ModalDialogManager::Action Wrap(ModalDialogManager::Action action) {
  // The wrapper is itself never empty, so a missing action has to be checked for inside it.
  return [action = std::move(action)] {
    if (action) action();
  };
}

void SetText(const platform::Ref<platform::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

void SetShown(const platform::Ref<platform::Button>& button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}
}  // namespace

void ModalDialogManager::Awake() {
  instance_ = platform::Ref<ModalDialogManager>(*this);
  // The handlers are added once and read the callback members at click time, so Show can change
  // the actions without touching the buttons. The tokens are kept for OnDestroy.
  if (primaryButton) buttonTokens_[0] = primaryButton->onClick.Add([this] { HandleClick(primaryCallback); });
  if (secondaryButton) buttonTokens_[1] = secondaryButton->onClick.Add([this] { HandleClick(secondaryCallback); });
  if (tertiaryButton) {
    buttonTokens_[2] = tertiaryButton->onClick.Add([this] {
      platform::Debug::Log(std::string("HandleTertiaryButtonClick ") + (tertiaryCallback ? "True" : "False"));
      HandleClick(tertiaryCallback);
    });
  }
}

// The handlers hold a pointer to this object, so they must not outlive it on the buttons.
void ModalDialogManager::OnDestroy() {
  if (primaryButton) primaryButton->onClick.Remove(buttonTokens_[0]);
  if (secondaryButton) secondaryButton->onClick.Remove(buttonTokens_[1]);
  if (tertiaryButton) tertiaryButton->onClick.Remove(buttonTokens_[2]);
}

void ModalDialogManager::ShowPopup(const std::string& title, const std::string& message,
                                   const std::string& primaryActionText, Action primaryActionCallback,
                                   const std::string& secondaryActionText, Action secondaryActionCallback,
                                   const std::string& tertiaryActionText, Action tertiaryActionCallback) {
  // Built before the lock is taken, which is then held only for the push.
  Popup popup{title,
              message,
              primaryActionText,
              Wrap(std::move(primaryActionCallback)),
              secondaryActionText,
              Wrap(std::move(secondaryActionCallback)),
              tertiaryActionText,
              Wrap(std::move(tertiaryActionCallback))};
  std::lock_guard guard(_lock);
  _queue.push_back(std::move(popup));
}

// Leaves the output untouched when the queue is empty. The lock is released on return, so no popup
// is shown and no action runs under it; an action can therefore call ShowPopup without blocking on
// a lock its own thread holds.
bool ModalDialogManager::TakeNext(Popup& out) {
  std::lock_guard guard(_lock);
  if (_queue.empty()) return false;
  out = std::move(_queue.front());
  _queue.pop_front();
  return true;
}

void ModalDialogManager::Update() {
  if (isVisible_) return;
  Popup next;
  if (TakeNext(next)) Show(std::move(next));
}

void ModalDialogManager::Show(Popup popup) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log("RenderPopup " + popup.title);
  platform::Trace::Line("dialog: " + popup.title);

  float from = kFadeFromShown;
  // A popup that opens the dialog locks the immediate GUI, switches the panel on and fades from
  // 0.05. One that follows another through Close finds all that done and fades from 0.25, a
  // lighter blink between the two.
  if (!isVisible_) {
    ScreenManager::RenderOnGUI = false;
    if (canvas) canvas->SetEnabled(true);
    if (popupPanelRoot) popupPanelRoot->SetActive(true);
    from = kFadeFromHidden;
  }
  if (canvasGroup) canvasGroup->alpha = from;
  // Two fades running together would both write the alpha.
  if (fadeRoutine_ != 0) StopRoutine(fadeRoutine_);
  fadeRoutine_ = StartRoutine(Fade(from));
  isVisible_ = true;

  SetText(titleLabel, popup.title);
  SetText(messageLabel, popup.message);
  SetText(primaryButtonText, popup.primaryActionText);
  SetText(secondaryButtonText, popup.secondaryActionText);
  SetText(tertiaryButtonText, popup.tertiaryActionText);
  primaryCallback = std::move(popup.primaryActionCallback);
  secondaryCallback = std::move(popup.secondaryActionCallback);
  tertiaryCallback = std::move(popup.tertiaryActionCallback);

  // Set for every popup, because the last one may have left the optional buttons shown or hidden.
  SetShown(primaryButton, true);
  SetShown(secondaryButton, !popup.secondaryActionText.empty());
  SetShown(tertiaryButton, !popup.tertiaryActionText.empty());
}

// Goes from the given alpha to 1 in 0.3 s: from 0.25, half way at 0.15 s, the alpha is 0.625.
platform::Routine ModalDialogManager::Fade(float from) {
  // Real time: popups come up while the game is paused.
  float elapsed = 0.0f;
  while (elapsed < kFadeSeconds) {
    co_await platform::NextFrame();
    elapsed += platform::Time::unscaledDeltaTime;
    if (canvasGroup) canvasGroup->alpha = platform::math::Lerp(from, 1.0f, elapsed / kFadeSeconds);
  }
}

void ModalDialogManager::HandleClick(Action handler) {
  // A copy: the action may queue or show another popup.
  if (handler) handler();
  // Comes after the action, so a popup the action queued can follow without the panel closing. An
  // action should not call Close itself: this second call would dismiss the popup that the first
  // one brought up.
  Close();
}

// Runs no action, so a popup closed by a direct call ends without any of its callbacks.
void ModalDialogManager::Close() {
  Popup next;
  if (TakeNext(next)) {
    Show(std::move(next));
    return;
  }
  // Lets Update take popups from the queue again.
  isVisible_ = false;
  if (popupPanelRoot) popupPanelRoot->SetActive(false);
  if (canvas) canvas->SetEnabled(false);
  // Undoes the lock that Show set when the dialog opened; popups shown in between leave it in
  // place.
  ScreenManager::RenderOnGUI = true;
}

// Has to run before Awake, which adds click handlers only to the buttons already set.
void ModalDialogManager::ApplyFields(const platform::SceneFields& fields) {
  using platform::Ref;
  canvas = Ref<platform::Canvas>(fields.ComponentRef<platform::Canvas>("canvas"));
  canvasGroup = Ref<platform::CanvasGroup>(fields.ComponentRef<platform::CanvasGroup>("canvasGroup"));
  popupPanelRoot = Ref<platform::GameObject>(fields.ObjectRef("popupPanelRoot"));
  titleLabel = Ref<platform::Text>(fields.ComponentRef<platform::Text>("titleLabel"));
  messageLabel = Ref<platform::Text>(fields.ComponentRef<platform::Text>("messageLabel"));
  primaryButton = Ref<platform::Button>(fields.ComponentRef<platform::Button>("primaryButton"));
  primaryButtonText = Ref<platform::Text>(fields.ComponentRef<platform::Text>("primaryButtonText"));
  secondaryButton = Ref<platform::Button>(fields.ComponentRef<platform::Button>("secondaryButton"));
  secondaryButtonText = Ref<platform::Text>(fields.ComponentRef<platform::Text>("secondaryButtonText"));
  tertiaryButton = Ref<platform::Button>(fields.ComponentRef<platform::Button>("tertiaryButton"));
  tertiaryButtonText = Ref<platform::Text>(fields.ComponentRef<platform::Text>("tertiaryButtonText"));
}

}  // namespace kelvard
