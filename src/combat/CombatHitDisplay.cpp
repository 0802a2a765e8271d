/*
 * Presents the outcome of one exchange of blows on a canvas panel. Show picks how the result is
 * told, colours both attack backgrounds by the winner, fills the labels and panels for that kind
 * of result and arms a delayed hide. Two tween handles drive the same canvas alpha, so one has to
 * be cancelled before the other takes over. The scene references are filled by ApplyFields, and
 * each write to one is guarded, so a panel with only some of its parts still works.
 */
#include "combat/CombatHitDisplay.h"

#include <cmath>
#include <string>

#include "combat/Attack.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Text.h"

namespace kelvard {

KELVARD_COMPONENT(CombatHitDisplay);

namespace {

// Accepts null, so callers can pass the raw pointer of a reference that was not set in the scene.
void SetText(platform::Text* label, const std::string& text) {
  if (label) label->text = text;
}

void ShowObject(platform::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Switches only the text component; ShowObject above switches the whole game object.
void ShowLabel(platform::Text* label, bool shown) {
  if (label) label->SetEnabled(shown);
}

// In the default rounding mode halves go to the even number: 2.5 reads "2" and 3.5 reads "4".
std::string Rounded(float value) { return std::to_string(static_cast<int>(std::nearbyint(value))); }

}  // namespace

CombatHitDisplay::HitResultType CombatHitDisplay::Adjusted(HitResultType resultType, Winner winner,
                                                           AttackType p1Attack, AttackType p2Attack,
                                                           float p1Dominance, float p2Dominance) {
  // A bash on either side is enough, whoever won, because a "beat" would show both attack names as
  // if one kind had overcome the other.
  if (resultType == HitResultType::Beat && (p1Attack == AttackType::Bash || p2Attack == AttackType::Bash)) {
    return HitResultType::Unopposed;
  }
  if (resultType == HitResultType::Dominance) {
    // The negated comparison also catches equal values: a win for PlayerOne at 12 against 12
    // becomes Unopposed, while 13 against 12 stays Dominance. With no winner the result passes
    // through unchanged.
    if ((winner == Winner::PlayerOne && !(p1Dominance > p2Dominance)) ||
        (winner == Winner::PlayerTwo && !(p2Dominance > p1Dominance))) {
      return HitResultType::Unopposed;
    }
  }
  return resultType;
}

void CombatHitDisplay::Awake() { SetAlpha(0.0f); }

void CombatHitDisplay::SetAlpha(float alpha) {
  if (canvasGroup) canvasGroup->alpha = alpha;
}

// Covers only the two alpha tweens. The background colour tweens keep no handle and run to their
// end.
void CombatHitDisplay::CancelTweens() {
  canvasAlphaTween_.Cancel();
  hideTween_.Cancel();
}

// Starts from the colour the background has now, so a new exchange blends on from the previous one
// instead of jumping.
void CombatHitDisplay::FadeBackground(platform::Graphic* background, platform::Color target) {
  if (!background) return;
  // The callback holds a reference rather than the raw pointer, so it can test whether the graphic
  // still exists when a later step runs.
  platform::Ref<platform::Graphic> graphic = *background;
  const platform::Color from = background->color;
  // The colours answer at once even when the game's time stands still.
  platform::Tween::Value(gameObject(), 0.0f, 1.0f, 0.15f, [graphic, from, target](float t) {
    if (graphic) graphic->color = platform::Color::LerpUnclamped(from, target, t);
  }).SetRealTime();
}

// Empties the numbers as well as hiding their panels, so no figures from an earlier dominance
// result remain behind.
void CombatHitDisplay::HideDominancePanels() {
  ShowObject(playerOneDominancePanel.get(), false);
  ShowObject(playerTwoDominancePanel.get(), false);
  SetText(playerOneDominanceLabel.get(), "");
  SetText(playerTwoDominanceLabel.get(), "");
}

void CombatHitDisplay::Show(HitResultType resultType, Winner winner, AttackType p1Attack, AttackType p2Attack,
                            float p1Dominance, float p2Dominance) {
  const auto playerData = Player::GetPlayerData();
  // Leaves before anything is touched, so a panel that is already up keeps its running tweens.
  // Without player data the panel is shown.
  if (playerData && !playerData->enableCombatInfo) return;
  // A hide still pending from the previous exchange would otherwise run in the middle of this one
  // and blank the panel.
  CancelTweens();
  SetAlpha(0.0f);
  platform::Ref<platform::CanvasGroup> group = canvasGroup;
  canvasAlphaTween_ = platform::Tween::Value(gameObject(), 0.0f, 1.0f, 0.2f, [group](float a) {
    if (group) group->alpha = a;
  });

  // Only the layout switch below uses the adjusted kind; the sign and the background colours
  // follow the winner as passed in.
  const HitResultType shown = Adjusted(resultType, winner, p1Attack, p2Attack, p1Dominance, p2Dominance);
  if (dominanceLabel) {
    if (winner == Winner::PlayerOne) {
      dominanceLabel->text = ">";
      dominanceLabel->color = {1, 0, 0, 1};
    } else if (winner == Winner::PlayerTwo) {
      dominanceLabel->text = "<";
      dominanceLabel->color = {1, 0, 0, 1};
    } else {
      dominanceLabel->text = "=";
      dominanceLabel->color = {0, 0, 0, 1};
    }
  }
  switch (winner) {
    case Winner::PlayerOne:
      FadeBackground(playerOneAttackBackground.get(), winColor);
      FadeBackground(playerTwoAttackBackground.get(), loseColor);
      break;
    case Winner::PlayerTwo:
      FadeBackground(playerOneAttackBackground.get(), loseColor);
      FadeBackground(playerTwoAttackBackground.get(), winColor);
      break;
    case Winner::None:
      FadeBackground(playerOneAttackBackground.get(), neutralColor);
      FadeBackground(playerTwoAttackBackground.get(), neutralColor);
      break;
  }

  switch (shown) {
    // Only the winner's blow is named. If PlayerTwo wins with Power, its label gets that short
    // name and PlayerOne's label gets "-".
    case HitResultType::Unopposed: {
      ShowLabel(dominanceLabel.get(), true);
      HideDominancePanels();
      const bool oneWon = winner == Winner::PlayerOne;
      SetText(oneWon ? playerOneAttackLabel.get() : playerTwoAttackLabel.get(),
              Attack::GetShortName(oneWon ? p1Attack : p2Attack));
      SetText(oneWon ? playerTwoAttackLabel.get() : playerOneAttackLabel.get(), "-");
      break;
    }
    case HitResultType::Dominance:
      ShowLabel(dominanceLabel.get(), true);
      SetText(playerOneAttackLabel.get(), Attack::GetShortName(p1Attack));
      SetText(playerTwoAttackLabel.get(), Attack::GetShortName(p2Attack));
      SetText(playerOneDominanceLabel.get(), Rounded(p1Dominance));
      SetText(playerTwoDominanceLabel.get(), Rounded(p2Dominance));
      ShowObject(playerOneDominancePanel.get(), true);
      ShowObject(playerTwoDominancePanel.get(), true);
      break;
    case HitResultType::Beat:
      ShowLabel(dominanceLabel.get(), true);
      SetText(playerOneAttackLabel.get(), Attack::GetShortName(p1Attack));
      SetText(playerTwoAttackLabel.get(), Attack::GetShortName(p2Attack));
      ShowLabel(playerOneAttackLabel.get(), true);
      ShowLabel(playerTwoAttackLabel.get(), true);
      HideDominancePanels();
      break;
    // Neither kind has a winner to point at, so the sign set above is hidden again along with the
    // dominance panels.
    case HitResultType::None:
    case HitResultType::Draw:
      ShowLabel(dominanceLabel.get(), false);
      HideDominancePanels();
      break;
  }
  // Armed at once with its delay: 3 seconds of waiting plus the 1.2 second tween bring Hide about
  // 4.2 seconds after Show.
  HideAnimated(kShowSeconds);
}

void CombatHitDisplay::HideAnimated(float delay) {
  // Keeps at most one hide pending when this is called again before the last one has finished.
  hideTween_.Cancel();
  platform::Ref<platform::CanvasGroup> group = canvasGroup;
  const float from = canvasGroup ? canvasGroup->alpha : 1.0f;
  // Copied into the mutable lambda, where it survives from step to step, so the fade-in is
  // cancelled on the first step only.
  bool started = false;
  hideTween_ = platform::Tween::Value(gameObject(), from, 0.0f, 1.2f, [this, group, started](float a) mutable {
                 if (!started) {
                   // The fade-out takes over from the fade-in once it begins.
                   started = true;
                   canvasAlphaTween_.Cancel();
                 }
                 if (group) group->alpha = a;
               })
                   .SetDelay(delay)
                   .OnComplete([this] { Hide(); });
}

void CombatHitDisplay::Hide() {
  // Both tweens stop before the alpha is cleared; a live one could write its own value over the
  // zero.
  CancelTweens();
  SetAlpha(0.0f);
}

void CombatHitDisplay::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("winColor", winColor);
  fields.Get("loseColor", loseColor);
  fields.Get("neutralColor", neutralColor);
  canvasGroup = fields.ComponentRef<platform::CanvasGroup>("canvasGroup");
  playerOneAttackLabel = fields.ComponentRef<platform::Text>("playerOneAttackLabel");
  playerTwoAttackLabel = fields.ComponentRef<platform::Text>("playerTwoAttackLabel");
  playerOneAttackBackground = fields.ComponentRef<platform::Graphic>("playerOneAttackBackground");
  playerTwoAttackBackground = fields.ComponentRef<platform::Graphic>("playerTwoAttackBackground");
  // The two panels are assigned only when the scene names an object, so an absent entry leaves the
  // earlier reference, unlike the component references around them, which are always overwritten.
  if (auto* o = fields.ObjectRef("playerOneDominancePanel")) playerOneDominancePanel = o;
  if (auto* o = fields.ObjectRef("playerTwoDominancePanel")) playerTwoDominancePanel = o;
  playerOneDominanceLabel = fields.ComponentRef<platform::Text>("playerOneDominanceLabel");
  playerTwoDominanceLabel = fields.ComponentRef<platform::Text>("playerTwoDominanceLabel");
  dominanceLabel = fields.ComponentRef<platform::Text>("dominanceLabel");
}

}  // namespace kelvard
