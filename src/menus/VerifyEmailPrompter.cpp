/*
 * Reminds a signed-in player to confirm the account's e-mail address. Start leads to
 * RemindOfVerification, which tests settings, network and account before it shows a dialog. From
 * there the player can dismiss it, have the mail sent again through Authenticator, or sign out and
 * land on SignInForm.
 */
#include "menus/VerifyEmailPrompter.h"

#include <chrono>

#include "career/AdventureManager.h"
#include "menus/SignInForm.h"
#include "online/Authenticator.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/os/OS.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/ModalDialogManager.h"

namespace kelvard {

KELVARD_COMPONENT(VerifyEmailPrompter);

namespace Auth = Varnel::Authentication;

namespace {

void Popup(const std::string& title, const std::string& message) {
  if (ModalDialogManager* dialogs = ModalDialogManager::Instance()) dialogs->ShowPopup(title, message, "OK", {});
}

}  // namespace

void VerifyEmailPrompter::Start() {
  const AdventureManager* adventures = AdventureManager::Instance();
  // Both conditions are needed: a scene without an adventure manager gives no reminder, and
  // neither does one where it is active.
  if (adventures && !adventures->isActiveAndEnabled()) RemindOfVerification();
}

// Reading can write: the first call stores the current time, so the first reminder comes two days
// later at the earliest.
datetime::UtcTime VerifyEmailPrompter::LastPrompt() {
  if (const auto parsed = datetime::ParseUtc(platform::PlayerSettings::GetString(kLastPromptKey))) return *parsed;
  const auto now = datetime::UtcNow();
  SetLastPrompt(now);
  return now;
}

void VerifyEmailPrompter::SetLastPrompt(datetime::UtcTime time) {
  platform::PlayerSettings::SetString(kLastPromptKey, datetime::ToGeneralText(time));
}

int VerifyEmailPrompter::PromptCount() { return platform::PlayerSettings::GetInt(kCountKey, 0); }
void VerifyEmailPrompter::SetPromptCount(int count) { platform::PlayerSettings::SetInt(kCountKey, count); }
int VerifyEmailPrompter::DontPrompt() { return platform::PlayerSettings::GetInt(kDontPromptKey, 0); }

void VerifyEmailPrompter::RemindOfVerification() {
  // These tests look at all providers together, so one verified provider is enough to stop the
  // reminder.
  if (DontPrompt() > 0 || !platform::OS::IsNetworkReachable() || Auth::Authenticator::IsVerified() ||
      !Auth::Authenticator::HasLoggedIn()) {
    return;
  }
  const int count = PromptCount();
  // Calling LastPrompt here starts the two-day wait even if a test below returns. On that first
  // call days is about 0; later 1.9 still returns and 2.0 goes on.
  const double days = std::chrono::duration<double, std::ratio<86400>>(datetime::UtcNow() - LastPrompt()).count();
  const auto account = Auth::Authenticator::FindProvider<Auth::VarnelAccountAuthenticationProvider>();
  // The dialog speaks of this one account, so it must itself be signed in and unverified, whatever
  // the other providers report.
  if (!account || !account->HasLoggedIn()) return;
  if (days < minDaysBetweenPromts || account->IsVerified()) return;

  SetPromptCount(count + 1);
  SetLastPrompt(datetime::UtcNow());
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs) return;
  const std::string email = account->Email();
  dialogs->ShowPopup(
      "Email not verified",
      "Your account with email " + email +
          " has not been verified. Please make sure the address is valid, and open the link in the verification email.",
      "Ok", {}, "Resend email",
      [] {
        Auth::Authenticator::ResendVerificationEmail([](bool success, const std::string& error) {
          if (!success) {
            Popup("Sending verification email failed", error);
            return;
          }
          // Looked up again because the answer may come after a sign-out; the text then leaves out
          // the address.
          const auto provider = Auth::Authenticator::FindProvider<Auth::VarnelAccountAuthenticationProvider>();
          Popup("Verification email sent",
                provider ? "If you do not receive the email to " + provider->Email() +
                               " in a short while, please contact the developer."
                         : "If you do not receive the email in a short while, please contact the developer.");
        });
      },
      "Sign out",
      [] {
        // Signing out comes first, so the form opens with the provider list already empty.
        Auth::Authenticator::SignOutAll();
        if (SignInForm* form = SignInForm::Find()) form->Open();
      });
}

}  // namespace kelvard
