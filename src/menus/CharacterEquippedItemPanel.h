#pragma once

#include "menus/CharacterPerkPanel.h"
#include "platform/gui/Button.h"

namespace kelvard {

// The card of a worn item, with its own "Change" button.
//
// Scene fields (besides the card's): "changeButton" (Button).
class CharacterEquippedItemPanel : public CharacterPerkPanel {
 public:
  platform::Ref<platform::Button> changeButton;

  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
