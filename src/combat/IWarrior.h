#pragma once

#include <vector>

namespace kelvard {

class CharacterData;

// Class of the mounted weapon; a fighter without a weapon reports Undefined.
enum class WeaponClass : int { Undefined = 0, Sword = 1, Axe = 2, Spear = 3, Mace = 4, Knife = 5 };

// Kind of an attack. The fighter's attack record names it Attack::Type.
enum class AttackType : int { None = 0, Fast = 1, Power = 2, CarefulFast = 3, CarefulPower = 4, Bash = 5, Special = 6 };

// The read-only view of one fighter that perk conditions, hit resolution, the
// computer opponent and the displays use. A fighter answers from its own state
// and its combat values; nothing here changes the fight.
class IWarrior {
 public:
  // Reached from a fighter as Warrior::State.
  enum class State : int { Idle = 0, Salute = 1, Attacking = 2, Recoil = 3, Celebrate = 4 };

  virtual ~IWarrior() = default;

  virtual State state() const = 0;
  // The kind of the current or last attack.
  virtual AttackType attackType() const = 0;
  virtual bool IsBroken() const = 0;
  virtual bool IsExhausted() const = 0;
  virtual bool IsTired() const = 0;
  virtual bool IsGuardUp() const = 0;
  virtual bool IsLosing() const = 0;
  virtual bool IsDefenseLow() const = 0;
  // The random perk window is open.
  virtual bool randomActive() const = 0;
  virtual bool IsWinning() const = 0;
  virtual WeaponClass weaponClass() const = 0;
  // The combat values the perk conditions read.
  virtual int health() const = 0;
  virtual int baseHealth() const = 0;
  virtual float speed() const = 0;
  // The last three attack kinds started, oldest first.
  virtual const std::vector<AttackType>& lastAttacks() const = 0;
  // The fighter's character record; none when the figure has no record.
  virtual const CharacterData* characterData() const = 0;
};

}  // namespace kelvard
