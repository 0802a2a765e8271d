/*
 * Animates a card between its small and full height and tells listeners about it. SetContentMode
 * starts a tween from the present height, and each step writes the rectangle through SetHeight or
 * SetHeightNoNotify. The shared DetailsPanelUpdated event is how lists learn that they must
 * restack, while ContentModeChanged belongs to a single card.
 */
#include "menus/CharacterMenuDetailsPanel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterMenuDetailsPanel);

namespace {

// The rectangle's size delta becomes (0, height): the pivot keeps its place
// relative to the anchors, as a layout's own size change does.
void SetSizeDelta(platform::RectTransform& rect, platform::Vector2 size) {
  // Finds the pivot's position between the two offsets and lays the new size around it. With
  // offsets -40 and 0 and a pivot of 1 on the y axis, the pivot lies at 0; a height of 100 then
  // gives -100 and 0, so the card grows downwards and its top stays put.
  const platform::Vector2 pivotPos{rect.offsetMin.x + (rect.offsetMax.x - rect.offsetMin.x) * rect.pivot.x,
                                   rect.offsetMin.y + (rect.offsetMax.y - rect.offsetMin.y) * rect.pivot.y};
  rect.offsetMin = {pivotPos.x - size.x * rect.pivot.x, pivotPos.y - size.y * rect.pivot.y};
  rect.offsetMax = {pivotPos.x + size.x * (1.0f - rect.pivot.x), pivotPos.y + size.y * (1.0f - rect.pivot.y)};
}

}  // namespace

void CharacterMenuDetailsPanel::Awake() { TakeRect(); }

void CharacterMenuDetailsPanel::TakeRect() {
  if (!rect) rect = GetComponent<platform::RectTransform>();
}

// The height is read from the rectangle before SetContentMode, since the tween starts from it. The
// card begins collapsed.
void CharacterMenuDetailsPanel::Initialize(const std::string& title) {
  TakeRect();
  if (rect) currentHeight = rect->size().y;
  if (titleText) titleText->text = title;
  SetContentMode(false, false);
}

// The notify flag governs only the tween's steps: both events are still raised once at the start,
// before the height has reached its target.
void CharacterMenuDetailsPanel::SetContentMode(bool showFullInfo, bool notify) {
  ShowFullInfo = showFullInfo;
  // Two running tweens would fight over the height. The new one starts where the old one stopped:
  // a card caught at 130 between 60 and 200 closes from 130 without a jump.
  sizeTween.Cancel();
  const float target = showFullInfo ? fullHeight : smallHeight;
  platform::Ref<CharacterMenuDetailsPanel> self(this);
  sizeTween = platform::Tween::Value(gameObject(), currentHeight, target, kSizeTweenSeconds, [self, notify](float h) {
                if (!self) return;
                if (notify) {
                  self->SetHeight(h);
                } else {
                  self->SetHeightNoNotify(h);
                }
              }).SetEase(platform::Ease::OutCirc);
  // A sheet shown over a paused game still opens its cards.
  if (platform::Time::timeScale <= 0.5f) sizeTween.SetRealTime();
  HandleContentModeChanged(showFullInfo);
}

void CharacterMenuDetailsPanel::ToggleContentMode() { SetContentMode(!ShowFullInfo, true); }

// An override has to call this version, or listeners miss the change of mode.
void CharacterMenuDetailsPanel::HandleContentModeChanged(bool showFullInfo) {
  ContentModeChanged.Raise(showFullInfo);
  DetailsPanelUpdated.Raise();
}

void CharacterMenuDetailsPanel::SetHeight(float height) {
  SetHeightNoNotify(height);
  DetailsPanelUpdated.Raise();
}

void CharacterMenuDetailsPanel::SetHeightNoNotify(float height) {
  currentHeight = height;
  TakeRect();
  if (rect) SetSizeDelta(*rect, {0.0f, height});
}

void CharacterMenuDetailsPanel::ApplyFields(const platform::SceneFields& fields) {
  titleText = fields.ComponentRef<platform::Text>("titleText");
  fields.Get("smallHeight", smallHeight);
  fields.Get("fullHeight", fullHeight);
  fields.Get("ShowFullInfo", ShowFullInfo);
  fields.Get("currentHeight", currentHeight);
  // Replaced only when the layout names a rectangle; otherwise TakeRect supplies the card's own.
  if (auto* r = fields.ComponentRef<platform::RectTransform>("rect")) rect = r;
}

}  // namespace kelvard
