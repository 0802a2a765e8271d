#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "career/Adventure.h"
#include "platform/engine/Math.h"

namespace kelvard {

class CareerData;
class CharacterData;

// The pre-fight screen: both fighters side by side with name, level, clan and
// religion, a bar of their odds, the fight's motivation and glory, "Back" and
// "Fight". The adventure overlay owns it, lays it out when it enters its
// pre-fight state and draws it in every pass while it stays there.
class CombatPreview {
 public:
  enum class State : int { Preview = 0, SelectPerks = 1, Ready = 2 };
  using Tags = std::optional<std::vector<Adventure::Tag>>;

  // One fighter's panel, drawn inside the group the screen opens for it.
  class CharacterDisplay {
   public:
    std::shared_ptr<CareerData> careerData;
    std::shared_ptr<CharacterData> characterData;
    std::shared_ptr<CharacterData> other;
    bool isPlayer = false;
    platform::Rect area;

    void Draw() const;
  };

  State state = State::Preview;
  CharacterDisplay playerOne;
  CharacterDisplay playerTwo;
  float areaWidth = 0.0f;
  float areaHeight = 0.0f;
  platform::Vector2 descScroll;
  platform::Rect descArea;
  float buttonSize = 0.0f;
  std::string opponentGloryString;
  platform::Vector2 lastMousePos;
  platform::Rect decorationArea;
  // Where "Back" and "Fight" go when the screen is not the adventure overlay's (a development scene).
  std::function<void()> onBack;
  std::function<void()> onFight;

  void Init(std::shared_ptr<CharacterData> playerOneData, std::shared_ptr<CharacterData> playerTwoData,
            const Tags& tags);
  void Draw(const Tags& tags);

  // How strong target goes into a fight against opponent; at least 1.
  static float CalculateCharacterCombatEffectiveness(const CharacterData& target, const CharacterData& opponent,
                                                     const Tags& tags);

 private:
  void DrawPreview(const Tags& tags);
};

}  // namespace kelvard
