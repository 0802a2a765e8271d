/*
 * Keeps the news button in step with the manager's list: the message count decides whether the
 * button shows, the unread count what the badge says. It refreshes when enabled, after a delivered
 * fetch and when the panel closes, because viewing messages changes their read flags without a
 * fetch. A tap goes to the manager, which is looked up at that moment and not stored.
 */
#include "online/PriorityMessageButton.h"

#include <string>

#include "online/PriorityMessageManager.h"
#include "online/PriorityMessageView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"

namespace kelvard {

KELVARD_COMPONENT(PriorityMessageButton);

void PriorityMessageButton::Start() {
  if (button) press_ = ButtonSubscription(*button, [](GenericButton&) {
    if (auto* manager = PriorityMessageManager::Instance()) manager->ShowDefaultMessage();
  });
}

void PriorityMessageButton::OnEnable() {
  UpdateState();
  changed_ = {PriorityMessageManager::MessagesChanged, [this](const std::vector<PriorityMessage>&) { UpdateState(); }};
  closed_ = {PriorityMessageView::Closed, [this](PriorityMessageView&) { UpdateState(); }};
}

void PriorityMessageButton::OnDisable() {
  changed_.Reset();
  closed_.Reset();
}

// The button can show without a badge: two messages already read give a message count of 2 but an
// unread count of 0.
void PriorityMessageButton::UpdateState() {
  const PriorityMessageManager* manager = PriorityMessageManager::Instance();
  const bool shown = manager && manager->MessageCount() > 0;
  if (button) button->gameObject().SetActive(shown);
  if (!shown) return;
  const int unread = manager->UnreadMessageCount();
  if (unreadLabel) {
    unreadLabel->gameObject().SetActive(unread > 0);
    unreadLabel->text = std::to_string(unread);
  }
  if (unreadLabelBackground) unreadLabelBackground->SetActive(unread > 0);
}

void PriorityMessageButton::ApplyFields(const platform::SceneFields& fields) {
  if (auto* b = fields.ComponentRef<GenericButton>("button")) button = platform::Ref<GenericButton>(*b);
  if (auto* t = fields.ComponentRef<platform::TextMesh>("unreadLabel")) unreadLabel = platform::Ref<platform::TextMesh>(*t);
  if (auto* o = fields.ObjectRef("unreadLabelBackground")) unreadLabelBackground = platform::Ref<platform::GameObject>(*o);
}

}  // namespace kelvard
