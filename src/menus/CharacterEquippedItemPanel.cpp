/*
 * Fills a worn item's card from the scene: first the base card's fields, then the reference to its
 * button.
 */
#include "menus/CharacterEquippedItemPanel.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterEquippedItemPanel);

void CharacterEquippedItemPanel::ApplyFields(const platform::SceneFields& fields) {
  CharacterPerkPanel::ApplyFields(fields);
  changeButton = fields.ComponentRef<platform::Button>("changeButton");
}

}  // namespace kelvard
