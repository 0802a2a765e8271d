/*
 * Shows one message at a time and carries out its action. Init copies the message, so the panel
 * keeps its own data while the manager replaces or filters its list, and it starts a picture load
 * that ends later in a FileService callback or in Update. Action announces the use through
 * ActionConsumed before it pays or opens anything. Close drops pending pictures and raises Closed,
 * on which the manager resets its own state. The arrows go to the manager, which calls Init again
 * with the neighbouring message.
 */
#include "online/PriorityMessageView.h"

#include <algorithm>
#include <utility>

#include "core/GameStats.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "online/FileService.h"
#include "online/PriorityMessageManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/gui/Button.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "platform/os/OS.h"
#include "presentation/OverlayMessageManager.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(PriorityMessageView);

namespace {

// Screen pixels per unit of the picture's layout size (100 units wide).
constexpr float kPixelsPerUnit = 2.6f;

template <class T>
void SetShown(const platform::Ref<T>& control, bool shown) {
  if (control) control->gameObject().SetActive(shown);
}

PriorityMessageManager* Manager() { return PriorityMessageManager::Instance(); }

bool ReleaseBuild() { return GameVersion::versionType() == GameVersion::VersionType::Release; }

}  // namespace

// Gives the height that keeps the picture's proportions at a width of 100: 512 by 256 pixels gives
// 50, which ShowPicture scales to 260 by 130. The fixed 200 avoids a division by zero.
float PriorityMessageView::PictureHeight(int width, int height) {
  if (width <= 0) return 200.0f;
  return 100.0f * static_cast<float>(height) / static_cast<float>(width);
}

void PriorityMessageView::Awake() {
  // The handlers are added to the buttons, not set, so binding twice would make one tap run Action
  // twice.
  if (bound_) return;
  bound_ = true;
  if (actionButton) actionButton->onClick.Add([this] { Action(); });
  if (nextButton) nextButton->onClick.Add([] {
      if (auto* m = Manager()) m->NextMessage();
    });
  if (previousButton) previousButton->onClick.Add([] {
      if (auto* m = Manager()) m->PreviousMessage();
    });
  if (closeButton) closeButton->onClick.Add([this] { Close(); });
}

void PriorityMessageView::OnDestroy() {
  StopImageLoad();
  ForgetResourceRequest();
}

void PriorityMessageView::Init(const PriorityMessage* shown) {
  if (!shown) {
    Close();
    return;
  }
  message = *shown;
  if (titleLabel) titleLabel->text = message->title;
  if (messageLabel) messageLabel->text = message->message;
  // The old picture goes first, so it does not stand beside the new text while the next one loads,
  // or for good if that load fails.
  SetShown(image, false);
  picture_.reset();
  ForgetResourceRequest();
  StopImageLoad();

  if (!message->imageWebUrl.empty()) {
    if (FileService* files = FileService::Instance()) {
      // Tells a late callback from a current one. If message A loads with ticket 2, showing B
      // raises the counter to 3 in StopImageLoad and to 4 here, so A's picture is dropped when it
      // arrives.
      const int ticket = ++resourceTicket_;
      imageLoadRoutine = files->LoadImage(
          message->imageWebUrl,
          [this, ticket](std::shared_ptr<const platform::Texture> texture) {
            if (ticket != resourceTicket_) return;
            imageLoadRoutine = 0;
            ShowPicture(std::move(texture), /*sizeFromPicture=*/false);
          },
          [this, ticket](const std::string& error) {
            if (ticket == resourceTicket_) imageLoadRoutine = 0;
            platform::Debug::LogError("Failed to load image: " + error);
          });
    }
  } else if (!message->imageResourcePath.empty()) {
    // Only pictures shipped under the data root: the path comes from the server.
    if (platform::Resources::IsSafePath(message->imageResourcePath)) {
      resourceRequest_ = platform::Resources::LoadAsync(message->imageResourcePath);
    }
  }

  // The button shows only for an action that can do something: a kind other than None, still
  // usable, and for a Weblink an address that WebLink accepts.
  ShowActionButton(message->actionType != PriorityMessage::ActionType::None && message->ActionUsable() &&
                   (message->actionType != PriorityMessage::ActionType::Weblink || message->WebLink()));
  if (actionButton) {
    if (auto* caption = actionButton->gameObject().GetComponentInChildren<platform::Text>(true)) {
      caption->text = message->actionText;
    }
  }
  gameObject().SetActive(true);
  RefreshNavigation();

  // Must run before isRead is set below, since isFirstView is taken from that flag.
  if (message->trackImpressions && ReleaseBuild()) {
    GameStats::Log("PriorityMessage Impression", {{"messageId", message->id},
                                                  {"messageTitle", message->title},
                                                  {"isFirstView", message->isRead ? "False" : "True"}});
  }
  // The manager marks the message read right after this.
  message->isRead = true;
}

// Also called by Deliver when the list changes under an open panel. Without a manager, index 0 and
// count 0 hide both arrows: neither 0 > 0 nor 0 < -1 holds.
void PriorityMessageView::RefreshNavigation() {
  const PriorityMessageManager* m = Manager();
  const int index = m ? m->CurrentMessageIndex : 0;
  const int count = m ? m->MessageCount() : 0;
  SetShown(previousButton, index > 0);
  SetShown(nextButton, index < count - 1);
}

void PriorityMessageView::Update() {
  if (resourceRequest_ && resourceRequest_->isDone()) {
    auto texture = resourceRequest_->asset();
    // Reset at once, so a finished request is taken only one time. A request that yields no
    // texture leaves the picture hidden.
    resourceRequest_.reset();
    if (texture) ShowPicture(std::move(texture), /*sizeFromPicture=*/true);
  }
}

void PriorityMessageView::ForgetResourceRequest() {
  if (resourceRequest_) resourceRequest_->Cancel();
  resourceRequest_.reset();
}

void PriorityMessageView::LateUpdate() {
  // The pause menu leaves this Escape alone, before or after this turn: it saw
  // the panel holding the drawing lock. One Escape closes the panel and no more.
  if (platform::Input::GetKeyUp(platform::KeyCode::Escape)) Close();
}

void PriorityMessageView::ShowPicture(std::shared_ptr<const platform::Texture> texture, bool sizeFromPicture) {
  if (!image || !texture) return;
  // The image receives only the path, so picture_ holds the texture itself while it is shown.
  picture_ = std::move(texture);
  image->texture = picture_->path();
  // Only pictures from Resources resize the frame; one from the web is drawn at whatever size the
  // frame has.
  if (sizeFromPicture) {
    if (auto* rect = image->gameObject().GetComponent<platform::RectTransform>()) {
      const platform::Vector2 size{100.0f * kPixelsPerUnit,
                                   PictureHeight(picture_->width(), picture_->height()) * kPixelsPerUnit};
      rect->SetFixed(rect->anchorMin, size);
    }
  }
  SetShown(image, true);
}

void PriorityMessageView::ShowActionButton(bool shown) { SetShown(actionButton, shown); }

void PriorityMessageView::StopImageLoad() {
  // Raised even when no routine is known, so a callback already under way is ignored whether or
  // not the load can be stopped.
  ++resourceTicket_;
  if (imageLoadRoutine != 0) {
    if (FileService* files = FileService::Instance()) files->StopLoading(imageLoadRoutine);
  }
  imageLoadRoutine = 0;
}

// Runs in full on a hidden panel too, so listeners of Closed must cope with repeats. The event
// comes last: by then the panel is inactive and its loads are dropped.
void PriorityMessageView::Close() {
  gameObject().SetActive(false);
  StopImageLoad();
  ForgetResourceRequest();
  Closed.Raise(*this);
}

void PriorityMessageView::Action() {
  if (!message) return;
  PriorityMessage& m = *message;
  // A second tap, or one that arrives after the panel moved on, never uses a spent action again.
  const PriorityMessageManager* manager = Manager();
  // The message here is a copy whose flag can lag behind, so the manager's list of used ids is
  // asked as well.
  if (m.actionIsSingleUse && manager &&
      std::find(manager->ConsumedActionIds.begin(), manager->ConsumedActionIds.end(), m.id) !=
          manager->ConsumedActionIds.end()) {
    m.isActionConsumed = true;
  }
  if (!m.ActionUsable()) {
    ShowActionButton(false);
    return;
  }
  const bool firstView = !m.isRead;
  std::optional<int> epic;
  if (m.actionType == PriorityMessage::ActionType::EpicPoints) {
    const auto player = Player::GetPlayerData();
    // Without player data the balance counts as 0.
    epic = m.EpicAmount(player ? player->epicPoints : 0);
  }
  if (m.actionIsSingleUse) ShowActionButton(false);
  // The use is recorded before anything is paid, so the save that paying
  // makes already holds it: no stop or second tap collects twice.
  m.isActionConsumed = true;
  // Listeners get their own copy, so nothing they change in it alters the message that is paid out
  // below.
  PriorityMessage used = m;
  ActionConsumed.Raise(used);

  switch (m.actionType) {
    case PriorityMessage::ActionType::EpicPoints:
      if (epic) {
        Player::AddEpic(*epic);
        SoundManager::PlaySound(SoundManager::SoundEffect::GetEpic);
        OverlayMessageManager::ShowMessage(m.title, "€" + std::to_string(*epic) + " collected");
      }
      break;
    case PriorityMessage::ActionType::Weblink:
      // Opens what WebLink returns and not the raw actionData, so an address of another scheme
      // opens nothing.
      if (const auto link = m.WebLink()) platform::OS::OpenUrl(*link);
      break;
    case PriorityMessage::ActionType::None:
      break;
  }

  if (m.trackActionClicks && ReleaseBuild()) {
    GameStats::Log("PriorityMessage Click", {{"messageId", m.id},
                                             {"messageTitle", m.title},
                                             {"actionData", m.actionData},
                                             {"isFirstView", firstView ? "True" : "False"}});
  }
  // Has to stay last: NextMessage can call Init, which overwrites the message that m refers to, so
  // paying and logging must be done by now. After the last message it closes the panel instead,
  // and the manager then drops the used message from its list.
  if (m.hideConsumed) {
    if (auto* mm = Manager()) mm->NextMessage();
  }
}

void PriorityMessageView::ApplyFields(const platform::SceneFields& fields) {
  // T is deduced from the member passed in, so the member's type decides which component is looked
  // up. A missing key leaves the member as it was.
  const auto component = [&fields]<class T>(std::string_view key, platform::Ref<T>& out) {
    if (auto* c = fields.ComponentRef<T>(key)) out = platform::Ref<T>(*c);
  };
  component("titleLabel", titleLabel);
  component("messageLabel", messageLabel);
  component("image", image);
  component("actionButton", actionButton);
  component("nextButton", nextButton);
  component("previousButton", previousButton);
  component("closeButton", closeButton);
}

}  // namespace kelvard
