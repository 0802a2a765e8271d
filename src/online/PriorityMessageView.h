#pragma once

#include <memory>
#include <optional>

#include "online/PriorityMessage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class Button;
class Image;
class RectTransform;
class ResourceRequest;
class Text;
class Texture;
}  // namespace platform

namespace kelvard {

// The news panel: title, text, an optional picture, the action button and
// the steps to the next and previous message. It carries out a message's
// action (epic points, a web link) and tells the manager through its two
// static events when it closes and when an action was used.
class PriorityMessageView : public platform::Component {
 public:
  static inline platform::Event<PriorityMessageView&> Closed;
  static inline platform::Event<PriorityMessage&> ActionConsumed;

  platform::Ref<platform::Text> titleLabel;
  platform::Ref<platform::Text> messageLabel;
  platform::Ref<platform::Image> image;
  platform::Ref<platform::Button> actionButton;
  platform::Ref<platform::Button> nextButton;
  platform::Ref<platform::Button> previousButton;
  platform::Ref<platform::Button> closeButton;
  // The message on show.
  std::optional<PriorityMessage> message;
  // The running picture download of the image cache, 0 for none.
  int imageLoadRoutine = 0;

  void Init(const PriorityMessage* shown);
  void Close();
  void Action();
  // The previous and next buttons for the manager's index and count.
  void RefreshNavigation();

  // The height of a shipped picture laid out 100 wide.
  static float PictureHeight(int width, int height);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void StopImageLoad();
  void ForgetResourceRequest();
  void ShowPicture(std::shared_ptr<const platform::Texture> texture, bool sizeFromPicture);
  void ShowActionButton(bool shown);

  std::shared_ptr<const platform::Texture> picture_;
  // The pending background load of a shipped picture, or none.
  std::shared_ptr<platform::ResourceRequest> resourceRequest_;
  int resourceTicket_ = 0;
  bool bound_ = false;
};

}  // namespace kelvard
