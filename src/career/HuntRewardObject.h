#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/TextMesh.h"

namespace kelvard {

// One outcome card of the hunt screen: the catch's text, its chance, and
// after the reveal a row of trophies.
class HuntRewardObject : public platform::Component {
 public:
  static constexpr const char* kTrophyFolder = "trophies/";
  static constexpr const char* kDefaultTrophy = "trophies/default";

  platform::Ref<platform::TextMesh> titleText;
  platform::Ref<platform::TextMesh> probabilityText;

  // chance in 0..1, shown as a whole percentage (ties to the even one).
  void Init(const std::string& text, double chance);
  // count copies of the trophy model in a row under the card, 1 unit apart.
  void MakeTrophies(const std::string& trophyId, int count);

  static std::string PercentText(double chance);
  // The resource a trophy id is shown with.
  static std::string TrophyPath(const std::string& trophyId);

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
