#pragma once

#include <vector>

#include "career/ButtonSubscription.h"
#include "online/PriorityMessage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

class PriorityMessageView;

// The region's news button: shown while there are messages, with a badge
// counting the unread ones; a tap opens the most pressing message. Sits on a
// parent of the button, so hiding the button keeps this listening.
class PriorityMessageButton : public platform::Component {
 public:
  platform::Ref<GenericButton> button;
  platform::Ref<platform::TextMesh> unreadLabel;
  platform::Ref<platform::GameObject> unreadLabelBackground;

  void UpdateState();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  ButtonSubscription press_;
  platform::EventSubscription<const std::vector<PriorityMessage>&> changed_;
  platform::EventSubscription<PriorityMessageView&> closed_;
};

}  // namespace kelvard
