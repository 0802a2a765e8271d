#pragma once

namespace kelvard {

// The fight's status texts. For now only the outcome of a landed blow, which
// every fighter reports with its hit notice.
class CombatStatusDisplayText {
 public:
  enum class ResultType : int { Hit = 0, Wound = 1, Kill = 2 };
};

}  // namespace kelvard
