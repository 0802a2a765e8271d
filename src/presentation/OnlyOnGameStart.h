#pragma once

#include <optional>

#include "platform/engine/Component.h"

namespace kelvard {

// A decoration that suits only a new player or a new character: once the
// records it needs exist, it decides once whether its object stays.
class OnlyOnGameStart : public platform::Component {
 public:
  enum class StartType { FirstGame = 0, GameStart = 1, NoVictories = 2, Level1 = 3, Tier1 = 4 };

  StartType startType = StartType::Level1;
  bool isChecked = false;

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  // Whether the object stays; nothing while the records are missing.
  std::optional<bool> Decide() const;
};

}  // namespace kelvard
