#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"

namespace kelvard {

// What a redeemed code grants, as the game API describes it.
struct PromoCode {
  std::string code;
  int epic = 0;
  int unlockxp = 0;
  std::optional<std::string> unlocks;

  // A reply is a code only as a JSON object without "error" that holds at
  // least one of the four fields, each of its kind; anything else is none.
  static std::optional<PromoCode> FromReply(std::string_view body);
  // The equipment ids of `unlocks`, in order, without empty pieces.
  std::vector<std::string> UnlockIds() const;
};

// Asks the game API what a code grants. One check per validator.
class PromoCodeValidator {
 public:
  static constexpr const char* kFailed = "Code validation failed";
  static constexpr const char* kAlreadyUsed = "Code already used";
  static constexpr const char* kInvalid = "Invalid code";
  // How long a check may take, in real seconds.
  static constexpr float kTimeLimit = 60.0f;

  struct Result {
    std::optional<PromoCode> code;
    std::string error;
  };

  // Whether a code can be asked for at all: one path segment that is not
  // empty, "." or "..".
  static bool IsWellFormed(std::string_view code);
  // Whether the saved game lists the code as redeemed (exact comparison).
  static bool IsConsumed(std::string_view code);

  // Runs the check; `result` holds the answer when the routine ends.
  platform::Routine Validate(std::string code, Result& result);
};

}  // namespace kelvard
