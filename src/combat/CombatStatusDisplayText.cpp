/*
 * Turns hit notices and deadly falls into one line of text that clears itself after a while. Init
 * subscribes to both fighters; each notice passes through HitMessage to SetMessage, which restarts
 * the timer that Update runs down. Falls come in through RegisterCliffFall instead and share the
 * last steps. The subscriptions capture this, so they are removed on disable and on destruction.
 */
#include "combat/CombatStatusDisplayText.h"

#include "combat/Attack.h"
#include "combat/Warrior.h"
#include "core/CharacterData.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/TextMesh.h"

namespace kelvard {

KELVARD_COMPONENT(CombatStatusDisplayText);

std::string CombatStatusDisplayText::AttackName(AttackType type) {
  if (const auto it = Attack::names().find(type); it != Attack::names().end()) return it->second;
  // The careful power blow has no entry of its own in the attack names.
  if (type == AttackType::CarefulPower) return "Careful Power Attack";
  return "a blow";
}

std::string CombatStatusDisplayText::HitMessage(bool victimIsPlayer, AttackType type, ResultType result) {
  // A plain hit gives no sentence, and OnTakeHit then returns early, leaving the earlier line and
  // its timer as they were.
  if (result == ResultType::Hit) return {};
  const std::string name = AttackName(type);
  if (victimIsPlayer) {
    return result == ResultType::Kill ? "The enemy killed you with " + name + "!"
                                      : "The enemy wounded you with " + name + "!";
  }
  return result == ResultType::Kill ? "You killed the enemy with " + name + "!"
                                    : "You wounded the enemy with " + name + "!";
}

// Only "platform" and "cliff" have their own wording; any other kind, an empty one included, gets
// the general sentence. The enemy's gender matters only there.
std::string CombatStatusDisplayText::FallMessage(bool victimIsPlayer, const std::string& kind, bool enemyIsFemale) {
  if (kind == "platform") return victimIsPlayer ? "You fell off the platform!" : "The enemy fell off the platform!";
  if (kind == "cliff") return victimIsPlayer ? "You fell off a cliff!" : "The enemy fell off a cliff!";
  if (victimIsPlayer) return "You fell to your death!";
  return std::string("The enemy fell to ") + (enemyIsFemale ? "her" : "his") + " death!";
}

void CombatStatusDisplayText::Awake() {
  if (!textObject) textObject = GetComponent<platform::TextMesh>();
}

void CombatStatusDisplayText::Init(Warrior* playerOne, Warrior* playerTwo) {
  // Must come before player and enemy are replaced, because Unregister needs the old fighters to
  // hand their tokens back.
  Unregister();
  player = playerOne;
  enemy = playerTwo;
  auto follow = [this](Warrior& victim, Attack::Type type, ResultType result, float) { OnTakeHit(victim, type, result); };
  if (player) tokenPlayer_ = player->OnTakeHit.Add(follow);
  if (enemy) tokenEnemy_ = enemy->OnTakeHit.Add(follow);
  registered = true;
}

void CombatStatusDisplayText::Unregister() {
  if (!registered) return;
  // A fighter may be gone before this component, so each Ref is tested before its token is
  // removed.
  if (player && tokenPlayer_) player->OnTakeHit.Remove(tokenPlayer_);
  if (enemy && tokenEnemy_) enemy->OnTakeHit.Remove(tokenEnemy_);
  tokenPlayer_ = tokenEnemy_ = 0;
  registered = false;
}

void CombatStatusDisplayText::OnDisable() { Unregister(); }

CombatStatusDisplayText::~CombatStatusDisplayText() { Unregister(); }

void CombatStatusDisplayText::OnTakeHit(Warrior& victim, AttackType type, ResultType result) {
  // The victim is told apart by identity: whoever is not the player counts as the enemy.
  const std::string message = HitMessage(&victim == player.get(), type, result);
  if (message.empty()) return;
  SetRed();
  SetMessage(message);
}

void CombatStatusDisplayText::RegisterCliffFall(Warrior* victim, const std::string& message) {
  if (!victim) return;
  const CharacterData* enemyCharacter = enemy ? enemy->characterData() : nullptr;
  const bool enemyIsFemale = enemyCharacter && enemyCharacter->gender == Gender::Female;
  SetRed();
  SetMessage(FallMessage(victim == player.get(), message, enemyIsFemale));
}

void CombatStatusDisplayText::SetRed() {
  if (textObject) textObject->color = {1, 0, 0, 1};
}

void CombatStatusDisplayText::SetMessage(const std::string& message) {
  if (textObject) textObject->text = message;
  // Each new message gets the full maxTime, however long the one before it had been showing.
  timer = 0.0f;
  if (!message.empty()) platform::Trace::Line("status: " + message);
}

std::string CombatStatusDisplayText::text() const { return textObject ? textObject->text : std::string(); }

void CombatStatusDisplayText::Update() {
  timer += platform::Time::deltaTime;
  // The timer keeps counting with nothing on show; the test for empty text keeps the clearing to
  // once per message.
  if (timer > maxTime && textObject && !textObject->text.empty()) textObject->text.clear();
}

void CombatStatusDisplayText::ApplyFields(const platform::SceneFields& fields) {
  textObject = fields.ComponentRef<platform::TextMesh>("textObject");
  fields.Get("maxTime", maxTime);
}

}  // namespace kelvard
