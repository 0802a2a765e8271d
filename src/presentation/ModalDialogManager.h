#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Text.h"

namespace kelvard {

// Modal popups on a retained-UI canvas: a title, a message and up to three
// buttons. Requests may come from any thread; they are queued and shown one
// at a time on the main thread. While a popup is up the immediate GUI is
// locked.
class ModalDialogManager : public platform::Component {
 public:
  using Action = std::function<void()>;

  struct Popup {
    std::string title;
    std::string message;
    std::string primaryActionText;
    Action primaryActionCallback;
    std::string secondaryActionText;
    Action secondaryActionCallback;
    std::string tertiaryActionText;
    Action tertiaryActionCallback;
  };

  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kFadeFromHidden = 0.05f;
  static constexpr float kFadeFromShown = 0.25f;

  // Scene references.
  platform::Ref<platform::Canvas> canvas;
  platform::Ref<platform::CanvasGroup> canvasGroup;
  platform::Ref<platform::GameObject> popupPanelRoot;
  platform::Ref<platform::Text> titleLabel;
  platform::Ref<platform::Text> messageLabel;
  platform::Ref<platform::Button> primaryButton;
  platform::Ref<platform::Text> primaryButtonText;
  platform::Ref<platform::Button> secondaryButton;
  platform::Ref<platform::Text> secondaryButtonText;
  platform::Ref<platform::Button> tertiaryButton;
  platform::Ref<platform::Text> tertiaryButtonText;

  static ModalDialogManager* Instance() { return instance_.get(); }

  // Queues a popup; safe from any thread. The primary button always shows;
  // the others only with a caption. Any action may be empty.
  void ShowPopup(const std::string& title, const std::string& message, const std::string& primaryActionText,
                 Action primaryActionCallback, const std::string& secondaryActionText = {},
                 Action secondaryActionCallback = {}, const std::string& tertiaryActionText = {},
                 Action tertiaryActionCallback = {});

  // A popup is on screen.
  bool IsVisible() const { return isVisible_; }
  // The popup canvas is enabled.
  bool IsPopupVisible() const { return canvas && canvas->enabled(); }
  // Shows the next queued popup, or hides the dialog when none is waiting.
  void Close();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  bool TakeNext(Popup& out);
  void Show(Popup popup);
  void HandleClick(Action handler);
  platform::Routine Fade(float from);

  std::deque<Popup> _queue;
  std::mutex _lock;
  bool isVisible_ = false;
  Action primaryCallback;
  Action secondaryCallback;
  Action tertiaryCallback;
  platform::RoutineHandle fadeRoutine_ = 0;
  int buttonTokens_[3] = {0, 0, 0};

  static inline platform::Ref<ModalDialogManager> instance_;
};

}  // namespace kelvard
