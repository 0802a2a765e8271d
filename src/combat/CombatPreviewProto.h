#pragma once

#include <memory>

#include "combat/CombatPreview.h"
#include "platform/engine/Component.h"

namespace kelvard {

class CharacterData;

// The development scene's stand-in for the adventure overlay: it lays out the
// pre-fight screen for the player's character (or the test character) against
// the fight's opponent (or the test opponent); "Fight" goes to the test arena.
class CombatPreviewProto : public platform::Component {
 public:
  static constexpr const char* kArenaScene = "CombatProto";

  CombatPreview preview;
  std::shared_ptr<CharacterData> playerCharacter;
  std::shared_ptr<CharacterData> opponentCharacter;

  void Start() override;
  void OnGUI() override;

 private:
  bool fightChosen_ = false;
};

}  // namespace kelvard
