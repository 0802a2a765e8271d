#include "menus/CharacterMenu.h"

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace kelvard {

bool CharacterMenu::Open(CareerData*, CharacterData*, std::function<void()>, bool, CharacterData*,
                         const std::optional<std::vector<Adventure::Tag>>&) {
  if (!platform::Resources::LoadJson("CharacterView")) {
    platform::Debug::LogWarning("The character sheet has no layout \"CharacterView\"; it stays closed.");
  }
  return false;
}

}  // namespace kelvard
