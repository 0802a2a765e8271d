#pragma once

#include "core/DateTimeText.h"
#include "platform/engine/Component.h"

namespace kelvard {

// Reminds a signed-in player whose account e-mail is not yet confirmed,
// offering to send the verification mail again or to sign out.
class VerifyEmailPrompter : public platform::Component {
 public:
  static constexpr int minDaysBetweenPromts = 2;

  // Settings keys.
  static constexpr const char* kLastPromptKey = "VerifyEmailPrompter_LastPrompt";
  static constexpr const char* kCountKey = "VerifyEmailPrompter_Count";
  static constexpr const char* kDontPromptKey = "DontPromptVerifyEmail";

  void RemindOfVerification();

  // The last reminder (UTC); when none is stored or it is unreadable, now is stored and given.
  static datetime::UtcTime LastPrompt();
  static void SetLastPrompt(datetime::UtcTime time);
  static int PromptCount();
  static void SetPromptCount(int count);
  static int DontPrompt();

  void Start() override;
};

}  // namespace kelvard
