#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "platform/tween/Tween.h"

namespace kelvard {

// A collapsible panel of the character sheet's lists: it animates between a
// small and a full height, and every change tells the lists to restack.
//
// Scene fields: "titleText" (Text, optional), "smallHeight", "fullHeight",
// "currentHeight" (floats; the height is taken from the rectangle again by
// Initialize), "ShowFullInfo" (bool), "rect" (RectTransform; its own when
// not set). The events and `sizeTween` are not scene data.
class CharacterMenuDetailsPanel : public platform::Component {
 public:
  static constexpr float kSizeTweenSeconds = 0.3f;

  // Raised whenever any panel's height or content mode changes.
  static inline platform::Event<> DetailsPanelUpdated;
  // Raised with true when this panel expands, false when it collapses.
  platform::Event<bool> ContentModeChanged;

  platform::Ref<platform::Text> titleText;
  float smallHeight = 0.0f;
  float fullHeight = 0.0f;
  bool ShowFullInfo = false;
  float currentHeight = 0.0f;
  platform::TweenHandle sizeTween;
  platform::Ref<platform::RectTransform> rect;

  float FullHeight() const { return fullHeight; }

  void Initialize(const std::string& title);
  void SetContentMode(bool showFullInfo, bool notify);
  // Bound in the layout to the panel's header.
  void ToggleContentMode();
  virtual void HandleContentModeChanged(bool showFullInfo);
  void SetHeight(float height);
  void SetHeightNoNotify(float height);

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void TakeRect();
};

}  // namespace kelvard
