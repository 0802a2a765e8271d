#pragma once

#include <string>

#include "combat/IWarrior.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

class Warrior;

// The fight's status line: a red sentence after each wound, kill or deadly
// fall, gone after maxTime seconds.
class CombatStatusDisplayText : public platform::Component {
 public:
  // The outcome of a landed blow, as every fighter reports it with its hit notice.
  enum class ResultType : int { Hit = 0, Wound = 1, Kill = 2 };

  platform::Ref<platform::TextMesh> textObject;
  float maxTime = 10.0f;
  float timer = 0.0f;
  platform::Ref<Warrior> player;
  platform::Ref<Warrior> enemy;
  bool registered = false;

  // The name of a blow in the status line.
  static std::string AttackName(AttackType type);
  // The sentence for a landed blow; empty for a plain hit.
  static std::string HitMessage(bool victimIsPlayer, AttackType type, ResultType result);
  // The sentence for a deadly fall; enemyIsFemale picks the enemy's words.
  static std::string FallMessage(bool victimIsPlayer, const std::string& kind, bool enemyIsFemale);

  void Init(Warrior* playerOne, Warrior* playerTwo);
  void RegisterCliffFall(Warrior* victim) { RegisterCliffFall(victim, "cliff"); }
  void RegisterCliffFall(Warrior* victim, const std::string& message);
  void SetMessage(const std::string& message);
  // The line shown now.
  std::string text() const;

  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
  ~CombatStatusDisplayText() override;

 private:
  void OnTakeHit(Warrior& victim, AttackType type, ResultType result);
  void Unregister();
  void SetRed();
  int tokenPlayer_ = 0;
  int tokenEnemy_ = 0;
};

}  // namespace kelvard
