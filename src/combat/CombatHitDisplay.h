#pragma once

#include "combat/IWarrior.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class Graphic;
class Text;
}  // namespace platform

namespace kelvard {

// The exchange panel: both fighters' blows of the last exchange, who won it
// and, when dominance decided it, by how much.
class CombatHitDisplay : public platform::Component {
 public:
  enum class HitResultType : int { None = 0, Beat = 1, Dominance = 2, Draw = 3, Unopposed = 4 };
  enum class Winner : int { None = 0, PlayerOne = 1, PlayerTwo = 2 };

  static constexpr float kShowSeconds = 3.0f;

  platform::Color winColor{1, 0, 0, 1};
  platform::Color loseColor{0.5f, 0.5f, 0.5f, 1};
  platform::Color neutralColor{1, 1, 1, 1};
  platform::Ref<platform::CanvasGroup> canvasGroup;
  platform::Ref<platform::Text> playerOneAttackLabel;
  platform::Ref<platform::Text> playerTwoAttackLabel;
  platform::Ref<platform::Graphic> playerOneAttackBackground;
  platform::Ref<platform::Graphic> playerTwoAttackBackground;
  platform::Ref<platform::GameObject> playerOneDominancePanel;
  platform::Ref<platform::GameObject> playerTwoDominancePanel;
  platform::Ref<platform::Text> playerOneDominanceLabel;
  platform::Ref<platform::Text> playerTwoDominanceLabel;
  platform::Ref<platform::Text> dominanceLabel;

  // How the panel tells an exchange: a shield bash beats nothing, and a
  // dominance win without more dominance is no win on dominance.
  static HitResultType Adjusted(HitResultType resultType, Winner winner, AttackType p1Attack, AttackType p2Attack,
                                float p1Dominance, float p2Dominance);

  void Show(HitResultType resultType, Winner winner, AttackType p1Attack, AttackType p2Attack, float p1Dominance,
            float p2Dominance);
  void HideAnimated(float delay);
  void Hide();
  void CancelTweens();

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void SetAlpha(float alpha);
  void FadeBackground(platform::Graphic* background, platform::Color target);
  void HideDominancePanels();
  platform::TweenHandle canvasAlphaTween_;
  platform::TweenHandle hideTween_;
};

}  // namespace kelvard
