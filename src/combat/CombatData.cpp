/*
 * Works out one fighter's numbers for a fight from a character record: its age, wounds and perks.
 * Init sets the plain values and then has SetPerks gather the perks, so it must run before the
 * getters mean anything. The getters combine a stored value with a perk effect type on each call.
 * Defense, shield defense and stamina are stored as shares of their base, and their setters turn
 * an amount into such a share.
 */
#include "combat/CombatData.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "rules/Aging.h"

namespace kelvard {

using platform::math::RoundToInt;

CombatData::CombatData(std::shared_ptr<CharacterData> characterRecord) : character(std::move(characterRecord)) {}

void CombatData::Init() {
  const int aging = character ? character->aging : 0;
  // Stamina takes the age bonus as a whole number, while speed keeps the fraction.
  agingEffectStamina = RoundToInt(Aging::GetAgeEffectBonus(aging, Perk::EffectType::Stamina));
  agingEffectSpeed = Aging::GetAgeEffectBonus(aging, Perk::EffectType::Speed);

  _baseDefense = 20.0f;
  _baseShieldDefense = 20.0f;
  _baseDamage = 0.0f;
  _baseDominance = 0.0f;
  _baseSpeed = 1.0f + agingEffectSpeed;
  _baseHealth = 1;
  // The floor of 1 matters when age takes away more than 19: a bonus of -25 gives 1, not -5.
  _baseStamina = std::max(20.0f + static_cast<float>(agingEffectStamina), 1.0f);
  _baseStaminaRecoverySpeed = 1.0f;
  _baseDefenseRecoverySpeed = 1.0f;
  // As a share of the base, 1 means full defense, not one point. The same goes for _shieldDefense
  // and _stamina below.
  _defense = 1.0f;
  _shieldDefense = 1.0f;
  _damage = 0.0f;
  _speed = 1.0f + agingEffectSpeed;
  _dominance = 0.0f;
  // Each wound takes one off the single point of health, so one wound already gives 0 before the
  // Health effect.
  _health = 1 - (character ? character->wounds : 0);
  _stamina = 1.0f;
  _staminaRecovery = 1.0f;
  _defenseRecoverySpeed = 1.0f;

  SetPerks();
  // Reads the list that SetPerks has just filled, so it cannot come earlier.
  hasRandomIntervalPerk = HasRandomActivationPerk();

  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("CombatData initialized for " + (character ? character->name : std::string()) + ", " +
                         std::to_string(perks.size()) + " perks, randoms: " +
                         (hasRandomIntervalPerk ? "True" : "False"));
  }
}

void CombatData::SetPerks() {
  // Starting empty keeps a second Init from adding the same perks again.
  perks.clear();
  if (!character) return;
  for (const std::string& id : character->perks) {
    if (id.empty()) continue;
    if (auto perk = Perk::Get(id)) perks.push_back(std::move(*perk));
  }
  // Must come before the copies below, which take equipmentPerks as it stands at that moment.
  character->SetEquipmentPerks();
  perks.insert(perks.end(), character->equipmentPerks.begin(), character->equipmentPerks.end());
  perks.insert(perks.end(), character->homeUpgrades.begin(), character->homeUpgrades.end());
}

float CombatData::GetPerkEffect(Perk::EffectType effectType) const {
  float sum = 0.0f;
  for (const Perk& perk : perks) {
    // Strengths of active perks add up: 2 and 3 give 5, and no match gives 0.
    if (perk.isActive && perk.effectType == effectType) sum += Perk::GetEffectStrength(perk);
  }
  return sum;
}

bool CombatData::HasRandomActivationPerk() const {
  // isActive is not asked, so a perk still waiting for its moment is found too.
  return std::ranges::any_of(perks, [](const Perk& p) { return p.condition == Perk::Condition::RandomIntervals; });
}

bool CombatData::HasEarlyTimePerk() const {
  return std::ranges::any_of(perks, [](const Perk& p) { return p.condition == Perk::Condition::First15Seconds; });
}

float CombatData::GetSetValuePercentile(float oldValue, float baseValue, float newValue) {
  if (baseValue == 0.0f) return oldValue;
  // This comes down to newValue / baseValue: a share of 0.5 on a base of 20 is 10, and setting 15
  // gives 0.5 + 5 / 20 = 0.75. The share is not capped, so setting 30 stores 1.5.
  return oldValue + (newValue - oldValue * baseValue) / baseValue;
}

float CombatData::baseDefense() const { return GetValue(_baseDefense, Perk::EffectType::Defense); }
float CombatData::defense() const { return GetValuePercentile(_defense, baseDefense()); }
// Uses the same baseDefense() as the getter, so writing and reading share one scale.
void CombatData::SetDefense(float value) { _defense = GetSetValuePercentile(_defense, baseDefense(), value); }

float CombatData::baseShieldDefense() const { return GetValue(_baseShieldDefense, Perk::EffectType::ShieldDefense); }
float CombatData::shieldDefense() const { return GetValuePercentile(_shieldDefense, baseShieldDefense()); }
void CombatData::SetShieldDefense(float value) {
  _shieldDefense = GetSetValuePercentile(_shieldDefense, baseShieldDefense(), value);
}

float CombatData::damage() const { return GetValue(_damage, Perk::EffectType::Damage); }
float CombatData::dominance() const { return GetValue(_dominance, Perk::EffectType::Dominance); }
// The minimum applies to the result only; _speed itself may be lower.
float CombatData::speed() const { return std::max(GetValue(_speed, Perk::EffectType::Speed), kMinimumSpeed); }

int CombatData::baseHealth() const {
  return RoundToInt(GetValue(static_cast<float>(_baseHealth), Perk::EffectType::Health));
}
int CombatData::health() const { return RoundToInt(GetValue(static_cast<float>(_health), Perk::EffectType::Health)); }
void CombatData::SetHealth(int value) {
  _health = RoundToInt(GetSetValue(static_cast<float>(value), Perk::EffectType::Health));
}

float CombatData::baseStamina() const { return GetValue(_baseStamina, Perk::EffectType::Stamina); }
float CombatData::stamina() const { return GetValuePercentile(_stamina, baseStamina()); }
void CombatData::SetStamina(float value) { _stamina = GetSetValuePercentile(_stamina, baseStamina(), value); }

float CombatData::staminaRecovery() const { return GetValue(_staminaRecovery, Perk::EffectType::StaminaRecovery); }
float CombatData::defenseRecoverySpeed() const {
  return GetValue(_defenseRecoverySpeed, Perk::EffectType::DefenseRecovery);
}

}  // namespace kelvard
