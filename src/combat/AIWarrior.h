#pragma once

#include <array>
#include <string>

#include "combat/IWarrior.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "rules/Perk.h"

namespace platform {
class Random;
}

namespace kelvard {

class Warrior;

// The computer opponent: whenever its fighter stands idle and its pause has
// run out, it estimates the distance to its adversary, picks a behaviour,
// shapes seven action weights by the situation and draws one action, which it
// hands to its fighter as a player's buttons would. One number, the
// difficulty, governs how strongly it reacts.
class AIWarrior : public platform::Component {
 public:
  // In the order of the weighted draw.
  enum class AIAction : int {
    Idle = 0,
    AttackFast = 1,
    AttackPower = 2,
    AttackCarefulFast = 3,
    AttackCarefulPower = 4,
    Bash = 5,
    Guard = 6,
  };
  enum class BehaviourState : int { Probe = 0, Attack = 1, Defend = 2 };

  using Weights = std::array<float, 7>;

  // The distances (scene units) at which an attack kind is used.
  struct AttackRange {
    float min;
    float max;
  };
  static constexpr AttackRange rangeFast{1.035f, 3.1625f};
  static constexpr AttackRange rangePower{2.185f, 5.175f};
  static constexpr AttackRange rangeCarefulFast{0.575f, 3.105f};
  static constexpr AttackRange rangeCarefulPower{0.575f, 3.105f};
  static constexpr AttackRange rangeBash{0.805f, 2.99f};
  static constexpr Weights baseActionPreferences{80, 9, 6, 9, 5, 3, 0.5f};
  static constexpr int maxDifficulty = 30;
  static constexpr float baseRangeError = 1.2f;

  // What the set-up reads besides the two fighters.
  struct InitContext {
    bool playerHasVictory = false;
    int playerLevel = 1;
    int ownLevel = 1;
    TagList tags;
    std::string sceneName;
    Adventure::Tag placeId = Adventure::Tag::Nothing;
  };

  int difficulty = 1;
  platform::Ref<Warrior> warrior;   // its own fighter
  platform::Ref<Warrior> opponent;  // the fighter it fights
  bool isActive = true;
  Weights actionPreferences{80, 14, 6, 9, 5, 3, 0.5f};
  Weights prefs{};
  // Dominance advantages by attack kind: Bash, Fast, Power, CarefulFast, CarefulPower.
  std::array<float, 5> dominances{};
  float baseDomDiff = 0.0f;
  AIAction action = AIAction::Idle;
  float actionTimer = 0.0f;
  float actionTimeMod = 4.0f;
  BehaviourState behaviour = BehaviourState::Probe;
  float range = 10.0f;
  float rangeError = 0.0f;
  float lastErrorCheck = 0.0f;
  float errorCorrectionInterval = 3.0f;  // game time
  // Seconds of play of the fight, as the decisions read it.
  float combatTime = 0.0f;
  // Developer steering with the O (shield) and P (sword) keys.
  float quickReleaseTime = 0.2f;
  float pushTimerShield = 0.0f;
  float pushTimerSword = 0.0f;
  bool isDownShield = false;
  bool isDownSword = false;

  // The stream of the decisions; the gameplay stream when unset.
  platform::Random* random = nullptr;

  // Set-up from the fight controller's fighters and the current career.
  void Init();
  void Init(const InitContext& context);
  // One frame; the fight controller calls it right after its fighter's step.
  void Step();

  float GetRange() const;
  float GetRangeError();
  BehaviourState SelectState() const;
  AIAction SelectAction();
  AIAction SelectRandomWeightedAction(const Weights& weights);
  AIAction SelectRandomAction();

  // The decisions against explicit fighters.
  BehaviourState SelectState(const Warrior& self, const Warrior& other);
  AIAction SelectAction(const Warrior& self, const Warrior& other, const std::string& sceneName);

  static int ComputeDifficulty(bool playerHasVictory, int playerLevel, int ownLevel);
  static float& Weight(Weights& weights, AIAction a) { return weights[static_cast<std::size_t>(a)]; }
  // Sharpens which action is taken (each weight squared, the favourite gaining most) while
  // the pauses keep their share of the draw.
  static void SquareActionWeights(Weights& weights);

  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Random& Rng();
  void InitOwnPerks(const Warrior& self, const Warrior& player, const TagList* tags);
  void InitPlayerPerks(const Warrior& self, const Warrior& player, const TagList* tags);
  void ApplyDistance(float r);
  void ApplySituationPerks(const Warrior& owner, const Warrior& against, bool own, float& s);
  void ApplyDominancePreferences(float dFast, float dPower, float dCFast, float dCPower, float dBash, float s);
  void ApplyOpponentAttack(const Warrior& other, float r, float dFast, float dPower, float dCFast, float dCPower);
  void HandOver();
  void UpdateDebugKeys();
  float& W(AIAction a) { return Weight(prefs, a); }

  // The chosen attack has not been started by the fighter yet.
  bool attackPending_ = false;
};

std::string_view ToString(AIWarrior::AIAction action);

}  // namespace kelvard
