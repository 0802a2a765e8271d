#pragma once

#include <string>

#include "menus/CharacterMenuDetailsPanel.h"
#include "platform/gui/Image.h"

namespace kelvard {

class CharacterData;
class Perk;

// The card of one perk, item, outfit or building: its title and tier marks,
// and, while expanded, its effect and description.
//
// Scene fields (besides the panel's): "effectText", "descriptionText",
// "tierText" (Text), "upgradeSymbol" (Image, optional).
class CharacterPerkPanel : public CharacterMenuDetailsPanel {
 public:
  // The font draws this as one tier mark.
  static constexpr const char* kTierMark = "€";

  platform::Ref<platform::Text> effectText;
  platform::Ref<platform::Text> descriptionText;
  platform::Ref<platform::Text> tierText;
  platform::Ref<platform::Image> upgradeSymbol;

  // The character gives the description its gender words; none keeps them male.
  void Initialize(const Perk& perk, const CharacterData* character);
  void SetUpgradeAvailableIcon(bool available);
  void HandleContentModeChanged(bool showFullInfo) override;

  // "€" once per tier; empty where the card shows no marks (tier 0, no effect).
  static std::string TierMarks(const Perk& perk);

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
