/*
 * Decides whether to invite the player to sign in and shows the invitation with three answers.
 * Start calls PromptForSignIn if the scene asks for it; that tests network, sign-in state,
 * refusal, progress and the time since the last invitation, in this order. The count, the time and
 * the refusal are kept in the player settings.
 */
#include "menus/SignInPromter.h"

#include "core/Player.h"
#include "core/TotalStats.h"
#include "menus/SignInForm.h"
#include "online/Authenticator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/os/OS.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/ModalDialogManager.h"

namespace kelvard {

KELVARD_COMPONENT(SignInPromter);

void SignInPromter::ApplyFields(const platform::SceneFields& fields) { fields.Get("promptOnStart", promptOnStart); }

void SignInPromter::Start() {
  if (promptOnStart) PromptForSignIn();
}

datetime::UtcTime SignInPromter::LastPrompt() {
  const auto parsed = datetime::ParseUtc(platform::PlayerSettings::GetString(kLastPromptKey));
  return parsed ? *parsed : datetime::UtcTime::min();
}

void SignInPromter::SetLastPrompt(datetime::UtcTime time) {
  platform::PlayerSettings::SetString(kLastPromptKey, datetime::ToGeneralText(time));
}

int SignInPromter::SignInPromptCount() { return platform::PlayerSettings::GetInt(kCountKey, 0); }
void SignInPromter::SetSignInPromptCount(int count) { platform::PlayerSettings::SetInt(kCountKey, count); }
int SignInPromter::DontPromptSignIn() { return platform::PlayerSettings::GetInt(kDontPromptKey, 0); }
void SignInPromter::SetDontPromptSignIn(int value) { platform::PlayerSettings::SetInt(kDontPromptKey, value); }

void SignInPromter::PromptForSignIn() {
  if (!platform::OS::IsNetworkReachable() || Varnel::Authentication::Authenticator::HasLoggedIn() ||
      DontPromptSignIn() > 0) {
    return;
  }
  SignInForm* form = SignInForm::Find();
  if (!form) return;
  const Player* player = Player::Instance();
  const auto stats = player ? player->totalStats : nullptr;
  // One purchase is enough by itself; glory must exceed the limit, so 50000 does not qualify and
  // 50001 does. Missing stats count as nothing to back up.
  const bool worthBackingUp = stats && (!stats->purchases.empty() || stats->totalGlory > kGloryWorthBackingUp);
  const auto last = LastPrompt();
  const auto now = datetime::UtcNow();
  // With no earlier prompt this is exactly 28, which passes the test below. Subtracting the
  // earliest time from now could overflow the duration.
  const double days = last == datetime::UtcTime::min()
                          ? minDaysBetweenPromts
                          : std::chrono::duration<double, std::ratio<86400>>(now - last).count();
  if (days < minDaysBetweenPromts || !worthBackingUp) return;

  SetSignInPromptCount(SignInPromptCount() + 1);
  // This is why "Remind me later" needs no action: the stored time already holds the next
  // invitation back for 28 days.
  SetLastPrompt(now);
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs) return;
  platform::Ref<SignInForm> formRef(form);
  dialogs->ShowPopup(
      "Cloud save", "Would you like to sign in to back up your game to cloud?", "Sign in",
      [formRef] {
        if (formRef) formRef->Open();
      },
      "Remind me later", {}, "No thanks", [] { SetDontPromptSignIn(1); });
}

}  // namespace kelvard
