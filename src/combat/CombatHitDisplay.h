#pragma once

namespace kelvard {

// The exchange display. For now only the vocabulary of one exchange of blows:
// how it was decided and whose blow landed.
class CombatHitDisplay {
 public:
  enum class HitResultType : int { None = 0, Beat = 1, Dominance = 2, Draw = 3, Unopposed = 4 };
  enum class Winner : int { None = 0, PlayerOne = 1, PlayerTwo = 2 };
};

}  // namespace kelvard
