#pragma once

#include <memory>
#include <vector>

#include "rules/Perk.h"

namespace kelvard {

class CharacterData;

// One fighter's numbers for one fight. Every value read is a stored part plus
// the strengths of the fighter's perks of the matching effect type that are
// active right now. Defence, shield defence and stamina are stored as fractions
// of their base, so a perk that moves a base moves the current value with it.
class CombatData {
 public:
  // The fighter's perks for this fight: catalogue copies for the character's
  // perk ids, then its item perks and home buildings. Each fighter owns its
  // copies, so the activity of one fighter's perk never switches another's.
  std::vector<Perk> perks;
  std::shared_ptr<CharacterData> character;
  int agingEffectStamina = 0;
  float agingEffectSpeed = 0.0f;
  bool hasRandomIntervalPerk = false;

  explicit CombatData(std::shared_ptr<CharacterData> character);

  void Init();
  void SetPerks();

  float GetPerkEffect(Perk::EffectType effectType) const;
  bool HasRandomActivationPerk() const;
  bool HasEarlyTimePerk() const;

  float GetValue(float baseVar, Perk::EffectType effect) const { return baseVar + GetPerkEffect(effect); }
  float GetSetValue(float newValue, Perk::EffectType effect) const { return newValue - GetPerkEffect(effect); }
  static float GetValuePercentile(float percentile, float baseValue) { return percentile * baseValue; }
  // A base of 0 (perks can drive one there) keeps the stored fraction.
  static float GetSetValuePercentile(float oldValue, float baseValue, float newValue);

  float baseDefense() const;
  float defense() const;
  void SetDefense(float value);
  float baseShieldDefense() const;
  float shieldDefense() const;
  void SetShieldDefense(float value);
  float damage() const;
  float dominance() const;
  float speed() const;
  int baseHealth() const;
  int health() const;
  void SetHealth(int value);
  float baseStamina() const;
  float stamina() const;
  void SetStamina(float value);
  float staminaRecovery() const;
  float defenseRecoverySpeed() const;

  // The stored parts, for tests and the displays.
  float storedDefenseFraction() const { return _defense; }
  float storedShieldDefenseFraction() const { return _shieldDefense; }
  float storedStaminaFraction() const { return _stamina; }
  int storedHealth() const { return _health; }

  static constexpr float kMinimumSpeed = 0.025f;

 private:
  float _baseDefense = 20.0f;
  float _baseShieldDefense = 20.0f;
  float _baseDamage = 0.0f;
  float _baseDominance = 0.0f;
  float _baseSpeed = 1.0f;
  int _baseHealth = 1;
  float _baseStamina = 20.0f;
  float _baseStaminaRecoverySpeed = 1.0f;
  float _baseDefenseRecoverySpeed = 1.0f;
  float _defense = 1.0f;
  float _shieldDefense = 1.0f;
  float _damage = 0.0f;
  float _speed = 1.0f;
  float _dominance = 0.0f;
  int _health = 1;
  float _stamina = 1.0f;
  float _staminaRecovery = 1.0f;
  float _defenseRecoverySpeed = 1.0f;
};

}  // namespace kelvard
