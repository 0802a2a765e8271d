#pragma once

#include <chrono>

#include "core/DateTimeText.h"
#include "platform/engine/Component.h"

namespace kelvard {

// Now and then invites a player who is not signed in, but has bought epic
// points or earned much glory, to sign in so the game is backed up to the cloud.
class SignInPromter : public platform::Component {
 public:
  static constexpr int minDaysBetweenPromts = 28;
  static constexpr int kGloryWorthBackingUp = 50000;

  // Scene data: prompt when the scene starts.
  bool promptOnStart = true;

  // Settings keys.
  static constexpr const char* kLastPromptKey = "PromptForSignIn_LastPrompt";
  static constexpr const char* kCountKey = "PromptForSignInCount";
  static constexpr const char* kDontPromptKey = "DontPromptSignIn";

  void PromptForSignIn();

  // The last prompt (UTC); the earliest time when none or unreadable.
  static datetime::UtcTime LastPrompt();
  static void SetLastPrompt(datetime::UtcTime time);
  static int SignInPromptCount();
  static void SetSignInPromptCount(int count);
  static int DontPromptSignIn();
  static void SetDontPromptSignIn(int value);

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
