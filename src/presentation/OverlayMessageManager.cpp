/*
 * Queues notices and plays them one at a time, driven entirely from OnGUI. The front of the queue
 * is the banner on screen while hasCurrent_ is set; it is removed only after it has slid out, and
 * the next one then starts. One timer per banner decides whether it slides down, rests or slides
 * up. Lengths are kept in units of an 800-high screen and multiplied by sizeFactor when used.
 */
#include "presentation/OverlayMessageManager.h"

#include <cmath>

#include "core/GameVersion.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(OverlayMessageManager);

namespace {

platform::Color Tinted(platform::Color color) {
  const ScreenManager* screens = ScreenManager::Instance();
  return screens ? screens->GuiColor(color) : color;
}

// An own copy: the label's font size is set from the screen, which must not
// reach other screens drawing with the same skin.
std::shared_ptr<platform::GUISkin> LoadSkin(const std::string& name) {
  auto skin = platform::GUISkin::Load("GuiSkins/" + name);
  if (!skin) skin = platform::GUISkin::Load(std::string("GuiSkins/") + ScreenManager::kFallbackSkin);
  return skin ? std::make_shared<platform::GUISkin>(*skin) : nullptr;
}

}  // namespace

void OverlayMessageManager::ShowMessage(const std::string& title, const std::string& text, const std::string& image) {
  if (OverlayMessageManager* manager = Instance()) manager->AddMessage(title, text, image);
}

void OverlayMessageManager::AddMessage(const std::string& title, const std::string& text, const std::string& image) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Adding message " + title);
  messages_.push_back({title, text, image});
  // Starts the banner only when nothing is showing; otherwise NextMessage reaches it in turn.
  if (!hasCurrent_) StartCurrent();
}

platform::Rect OverlayMessageManager::GetMessagePos(float scale) const {
  const float w = static_cast<float>(platform::Screen::width);
  // Centred across and just above the top edge: at width 1280 and scale 1 the default size gives x
  // 400, y -72, 480 by 72.
  return {w / 2.0f - messageSize.x * scale / 2.0f, -messageSize.y * scale, messageSize.x * scale,
          messageSize.y * scale};
}

void OverlayMessageManager::FitToScreen() {
  const float height = static_cast<float>(platform::Screen::height);
  if (height == fittedHeight_) return;
  const float previous = sizeFactor;
  sizeFactor = height / kReferenceHeight;
  const float f = sizeFactor;
  // A resize in mid-slide keeps the banner's relative place: from height 800 to 1600 the factor
  // goes from 1 to 2 and y from -36 to -72. The first fit has no earlier scale and starts hidden.
  const float y = fittedHeight_ < 0.0f || previous <= 0.0f ? -f * messageSize.y : messagePos.y * f / previous;
  messagePos = GetMessagePos(f);
  messagePos.y = y;
  fittedHeight_ = height;
  if (overlaySkin) {
    // Halves go to the even size, so 2.5 and 3.5 scale alike up and down.
    overlaySkin->label.fontSize = static_cast<int>(std::nearbyint(f * kLabelFontSize));
  }
}

// The queue must not be empty here, since front() is read when tracing and by the next OnGUI.
void OverlayMessageManager::StartCurrent() {
  hasCurrent_ = true;
  messageTimer = 0.0f;
  messagePos.y = -sizeFactor * messageSize.y;
  if (platform::Trace::Enabled()) platform::Trace::Line("banner: " + messages_.front().title);
}

void OverlayMessageManager::NextMessage() {
  if (!messages_.empty()) messages_.pop_front();
  hasCurrent_ = false;
  if (messages_.empty()) return;
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("Setting up next message...");
  StartCurrent();
}

void OverlayMessageManager::DrawBanner(const Message& message) {
  using platform::GUI;
  const float f = sizeFactor;
  const float w = messagePos.width;
  const float h = messagePos.height;
  static const platform::GUIStyle kInvisible("invisible");

  GUI::BeginGroup(messagePos);
  // A tap skips the rest of the stay.
  GUI::color = Tinted(ScreenManager::white);
  // With the default times a tap at 2 seconds sets the timer to 5, and the slide up begins after
  // 6. The comparison keeps a later tap from turning the timer back and lengthening the stay.
  if (GUI::Button({0, 0, w, h}, "", kInvisible) && messageTimer < messageTime) messageTimer = messageTime;

  GUI::color = Tinted(ScreenManager::black);
  GUI::DrawTexture({0, 0, w, h}, bg);
  GUI::color = Tinted(ScreenManager::white);
  // Inset by 2 on each side, so the black drawing beneath shows as a frame.
  GUI::DrawTexture({2, 2, w - 4, h - 4}, bg);

  if (!message.image.empty()) {
    const float side = f * imageSize;
    // The picture is centred in height within a square column as wide as the banner is high: 64 in
    // 72 leaves 4 above and below. The text starts to the right of that column, with or without a
    // picture.
    GUI::DrawTexture({0, (f * messageSize.y - side) / 2.0f, side, side}, message.image);
  }
  const platform::GUIStyle& label = overlaySkin ? overlaySkin->label : GUI::CurrentSkin().label;
  GUI::color = Tinted(ScreenManager::red);
  GUI::Label({f * messageSize.y, 0, f * (messageSize.x - messageSize.y), 0.35f * f * messageSize.y}, message.title,
             label);
  GUI::color = Tinted(ScreenManager::black);
  GUI::Label({f * messageSize.y, 0.3f * f * messageSize.y, f * (messageSize.x - messageSize.y - 4),
              0.7f * f * messageSize.y},
             message.message, label);
  GUI::EndGroup();
}

// With the defaults the banner slides down until 1 second, rests until 6 and then leaves at 72
// units a second, about 1 second more. Speed and distance both carry sizeFactor, so the timing is
// the same at each screen height.
void OverlayMessageManager::Move(float frameTime) {
  const float d = frameTime * messageSpeed * sizeFactor;
  const float hiddenY = -sizeFactor * messageSize.y;
  if (messageTimer <= messageMoveTime) {
    messagePos.y += d;
    if (messagePos.y > 0.0f) messagePos.y = 0.0f;
  } else if (messageTimer <= messageTime + messageMoveTime) {
    messagePos.y = 0.0f;
  } else {
    messagePos.y -= d;
    if (messagePos.y < hiddenY) NextMessage();
  }
}

void OverlayMessageManager::Awake() {
  instance_ = platform::Ref<OverlayMessageManager>(*this);
  if (!overlaySkin) overlaySkin = LoadSkin(kDefaultSkin);
  // The scale is left out here because Move applies it. A move time of 0 would divide by zero, so
  // a fixed high speed stands in.
  messageSpeed = messageMoveTime > 0.0f ? messageSize.y / messageMoveTime : kInstantSpeed;
  FitToScreen();
}

void OverlayMessageManager::OnGUI() {
  if (!hasCurrent_) return;
  FitToScreen();
  using platform::GUI;
  // Skin, depth and colour are shared by all GUI drawing, so they are put back at the end.
  const auto savedSkin = GUI::skin;
  const int savedDepth = GUI::depth;
  const platform::Color savedColor = GUI::color;
  if (overlaySkin) GUI::skin = overlaySkin;
  GUI::depth = 0;

  // The timer and the motion advance once a frame, however many passes run.
  const bool advance = platform::Time::frameCount != lastAdvancedFrame_;
  lastAdvancedFrame_ = platform::Time::frameCount;
  // Unscaled: banners keep moving under the pause menu, which stops game time.
  const float frameTime = advance ? platform::Time::unscaledDeltaTime : 0.0f;
  messageTimer += frameTime;
  DrawBanner(messages_.front());
  // Must follow DrawBanner: Move may remove the front message, which DrawBanner holds by
  // reference.
  Move(frameTime);

  GUI::skin = savedSkin;
  GUI::depth = savedDepth;
  GUI::color = savedColor;
}

void OverlayMessageManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("messageTime", messageTime);
  fields.Get("messageMoveTime", messageMoveTime);
  fields.Get("messageSize", messageSize);
  fields.Get("imageSize", imageSize);
  fields.Get("bg", bg);
  std::string skinName;
  fields.Get("overlaySkin", skinName);
  if (!skinName.empty()) overlaySkin = LoadSkin(skinName);
}

}  // namespace kelvard
