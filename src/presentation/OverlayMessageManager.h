#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/gui/GUISkin.h"

namespace kelvard {

// Short notices as banners that slide down from the top edge, stay a while
// and slide back up, one after another. They live on the persistent game
// manager, so a notice raised at start-up or just before a scene change is
// still shown, and they are drawn even while the drawing lock is set.
class OverlayMessageManager : public platform::Component {
 public:
  struct Message {
    std::string title;
    std::string message;
    std::string image;  // picture; empty for none
  };

  static constexpr float kReferenceHeight = 800.0f;
  static constexpr float kInstantSpeed = 1000.0f;
  static constexpr float kLabelFontSize = 20.0f;
  static constexpr const char* kDefaultSkin = "overlaySkin";

  float messageTime = 5.0f;
  float messageMoveTime = 1.0f;
  platform::Vector2 messageSize{480.0f, 72.0f};
  float imageSize = 64.0f;
  std::string bg;
  std::shared_ptr<platform::GUISkin> overlaySkin;

  // Screen height / 800; follows a resize.
  float sizeFactor = 1.0f;
  float messageSpeed = 0.0f;
  platform::Rect messagePos;
  float messageTimer = 0.0f;

  static OverlayMessageManager* Instance() { return instance_.get(); }

  // Queues a banner on the instance; dropped when there is none.
  static void ShowMessage(const std::string& title, const std::string& text, const std::string& image = {});
  void AddMessage(const std::string& title, const std::string& text, const std::string& image = {});

  // The waiting banners, the one on screen first.
  const std::deque<Message>& messages() const { return messages_; }
  // The banner on screen, or nullptr.
  const Message* current() const { return hasCurrent_ ? &messages_.front() : nullptr; }

  // The hidden banner rectangle for a scale.
  platform::Rect GetMessagePos(float scale) const;

  void Awake() override;
  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void FitToScreen();
  void StartCurrent();
  void NextMessage();
  void DrawBanner(const Message& message);
  void Move(float frameTime);

  std::deque<Message> messages_;
  bool hasCurrent_ = false;
  float fittedHeight_ = -1.0f;
  int lastAdvancedFrame_ = -1;
  static inline platform::Ref<OverlayMessageManager> instance_;
};

}  // namespace kelvard
