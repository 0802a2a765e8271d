/*
 * Checks the typed e-mail and password, runs account creation or sign-in against a provider, and
 * reports the outcome in popups. Buttons bound in Awake lead to the operations, and both kinds of
 * sign-in pass through LogIn, which starts LogInRoutine, which ends in Finish. The sign-in
 * callbacks write only to a shared Attempt, and the routine polls it once a frame until an answer
 * or the timeout. isLoggingIn admits one attempt at a time, and OnDisable clears it together with
 * the spinner.
 */
#include "menus/SignInForm.h"

#include <utility>

#include "core/Game.h"
#include "core/GameVersion.h"
#include "online/Authenticator.h"
#include "online/FacebookAuthenticationProvider.h"
#include "online/VarnelAPI.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/os/Config.h"
#include "platform/os/OS.h"
#include "platform/text/EmailAddress.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(SignInForm);

namespace Auth = Varnel::Authentication;

namespace {

// Without a dialog manager nothing is shown and the action is dropped with it, so whatever waits
// for the button does not run.
void Popup(const std::string& title, const std::string& message, const std::string& button,
           ModalDialogManager::Action action = {}) {
  if (ModalDialogManager* dialogs = ModalDialogManager::Instance()) {
    dialogs->ShowPopup(title, message, button, std::move(action));
  }
}

void ShowSpinner() {
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Show();
}

void HideSpinner() {
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Hide();
}

// Both bounds are inclusive. The popup texts in CreateAccount spell out 8 and 24, so they have to
// change together with these.
constexpr std::size_t kMinPassword = 8;
constexpr std::size_t kMaxPassword = 24;

// Characters, not bytes: a password of letters beyond ASCII counts as typed.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char c : text) {
    // UTF-8 continuation bytes look like 10xxxxxx and are skipped. For "é", bytes C3 A9, C3 & C0
    // is C0 and counts, A9 & C0 is 80 and does not, which gives 1.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

SignInForm* SignInForm::Find() {
  Game* game = Game::Instance();
  return game ? game->gameObject().GetComponentInChildren<SignInForm>(true) : nullptr;
}

void SignInForm::ApplyFields(const platform::SceneFields& fields) {
  // A key missing from the scene data leaves the reference as it was, so the code below tests each
  // one before use.
  if (auto* f = fields.ComponentRef<platform::InputField>("emailField")) emailField = platform::Ref(*f);
  if (auto* f = fields.ComponentRef<platform::InputField>("passwordField")) passwordField = platform::Ref(*f);
  fields.Get("syncTimeout", syncTimeout);
  auto button = [&](const char* key, platform::Ref<platform::Button>& out) {
    if (auto* b = fields.ComponentRef<platform::Button>(key)) out = platform::Ref(*b);
  };
  button("createAccountButton", createAccountButton);
  button("signInButton", signInButton);
  button("forgotPasswordButton", forgotPasswordButton);
  button("privacyPolicyButton", privacyPolicyButton);
  button("closeButton", closeButton);
  button("facebookButton", facebookButton);
}

void SignInForm::Awake() {
  // Handlers are added, not replaced, so a second pass would make one click run its operation
  // twice.
  if (bound_) return;
  bound_ = true;
  auto bind = [this](platform::Ref<platform::Button>& button, void (SignInForm::*handler)()) {
    if (button) button->onClick.Add([this, handler] { (this->*handler)(); });
  };
  bind(createAccountButton, &SignInForm::CreateAccount);
  bind(signInButton, &SignInForm::SignIn);
  bind(forgotPasswordButton, &SignInForm::ForgotPassword);
  bind(privacyPolicyButton, &SignInForm::ShowPrivacyPolicy);
  bind(closeButton, &SignInForm::Close);
  // The social sign-in only where the layout offers a button for it.
  bind(facebookButton, &SignInForm::ConnectWithFacebook);
}

void SignInForm::OnDisable() {
  // Covers a form that is closed during an attempt: a flag left true would make each later
  // LogInRoutine return at once, and the spinner would stay up.
  if (!isLoggingIn) return;
  isLoggingIn = false;
  HideSpinner();
}

// RenderOnGUI is shared beyond this form, so each Open needs a Close to turn it back on;
// deactivating the object directly would leave it off.
void SignInForm::Open() {
  ScreenManager::RenderOnGUI = false;
  gameObject().SetActive(true);
  platform::Trace::Line("signin: open");
}

void SignInForm::Close() {
  ScreenManager::RenderOnGUI = true;
  gameObject().SetActive(false);
  platform::Trace::Line("signin: closed");
}

std::string SignInForm::Trimmed(const std::string& text) {
  // Spelled out instead of using the locale's idea of a space, so the bytes of UTF-8 letters do
  // not count as blank.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool SignInForm::IsValidEmail(const std::string& typed) { return platform::text::IsEmailAddress(typed); }

std::string SignInForm::EmailText() const { return emailField ? emailField->text : std::string(); }
std::string SignInForm::PasswordText() const { return passwordField ? passwordField->text : std::string(); }

void SignInForm::FocusEmail() {
  if (emailField) emailField->ActivateInputField();
}

// Clears only the password and puts the cursor back there; the e-mail stays as typed.
void SignInForm::RejectPassword(const std::string& title, const std::string& message) {
  Popup(title, message, "OK");
  if (passwordField) {
    passwordField->SetText("");
    passwordField->ActivateInputField();
  }
}

void SignInForm::CreateAccount() {
  if (!IsValidEmail(EmailText())) {
    Popup("Invalid email address", "Please enter a valid email address.", "OK");
    FocusEmail();
    return;
  }
  // The password is not trimmed, unlike the e-mail: blanks at its ends count here and are sent
  // along.
  const std::size_t length = CharacterCount(PasswordText());
  if (length < kMinPassword) {
    RejectPassword("Too short password", "Password must contain at least 8 characters.");
  } else if (length > kMaxPassword) {
    RejectPassword("Too long password", "Password cannot contain more than 24 characters.");
  } else {
    CreateVarnelAccount();
  }
}

// syncTimeout plays no part here. The spinner stays up until one of the two callbacks runs, so
// each has to hide it before its popup.
void SignInForm::CreateVarnelAccount() {
  ShowSpinner();
  // Captured in place of this and tested before use, because the form may be gone by the time the
  // player presses OK.
  platform::Ref<SignInForm> self(*this);
  auto account = Auth::Authenticator::GetProvider<Auth::VarnelAccountAuthenticationProvider>();
  account->CreateAccount(
      Trimmed(EmailText()), PasswordText(),
      [self](const std::string&) {
        HideSpinner();
        Popup("Account created",
              "Please check your inbox for a verification link. The game will sync once the account has been verified.",
              "OK", [self] {
                if (self) self->Close();
                // Outside the test on self, so the game resumes even when the form no longer
                // exists.
                Game::SetIsPaused(false);
              });
      },
      [](const std::string& failure) {
        HideSpinner();
        Popup("Account creation failed", failure, "OK");
      });
}

void SignInForm::SignIn() {
  if (!IsValidEmail(EmailText())) {
    Popup("Invalid email address", "Please enter a valid email address.", "OK");
    FocusEmail();
    return;
  }
  // CreateAccount refuses such lengths, so no account made through this form can have one; the
  // provider is not asked.
  const std::size_t length = CharacterCount(PasswordText());
  if (length >= kMinPassword && length <= kMaxPassword) {
    LogIn(Provider::Varnel);
  } else {
    RejectPassword("Incorrect password", "Please check your password and try again.");
  }
}

void SignInForm::ForgotPassword() { platform::Application::OpenURL(VarnelAPI::GetAccountsUrl("forgotmypassword")); }

void SignInForm::ShowPrivacyPolicy() {
  const std::string page = platform::Config::Current().Get("privacyPage");
  if (page.empty()) {
    platform::Debug::LogWarning("No privacy policy page is set up");
    return;
  }
  platform::Application::OpenURL(page);
}

void SignInForm::ConnectWithFacebook() { LogIn(Provider::Facebook); }

// RETRY in Finish comes back here too, so the network is tested anew and the routine reads the
// fields again.
void SignInForm::LogIn(Provider kind) {
  if (!platform::OS::IsNetworkReachable()) {
    HideSpinner();
    Popup("No Internet connection", "Please connect to the Internet and try again.", "OK");
    isLoggingIn = false;
    return;
  }
  StartRoutine(LogInRoutine(kind));
}

platform::Routine SignInForm::LogInRoutine(Provider kind) {
  if (isLoggingIn) co_return;
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Sign-in attempt with " + Auth::ToString(kind));
  isLoggingIn = true;
  ShowSpinner();
  co_await platform::NextFrame();

  // Each run gets its own record: an answer that arrives after the timeout lands in the old one
  // and cannot complete a later attempt.
  auto attempt = std::make_shared<Attempt>();
  attempt->kind = kind;
  attempt_ = attempt;
  if (kind == Provider::Varnel) {
    auto account = Auth::Authenticator::GetProvider<Auth::VarnelAccountAuthenticationProvider>();
    account->Login(
        Trimmed(EmailText()), PasswordText(),
        [attempt](const std::string&) {
          attempt->success = true;
          attempt->answered = true;
        },
        [attempt](const std::string& failure) {
          attempt->failure = failure;
          attempt->answered = true;
        });
  } else if (kind == Provider::Facebook) {
    auto social = Auth::Authenticator::GetProvider<Auth::FacebookAuthenticationProvider>();
    // This answer carries over no failure text, so a failed attempt shows just the fixed part of
    // the message.
    social->Login([attempt](const Auth::FacebookAuthenticationProvider::FacebookLoginResponse& response) {
      attempt->success = response.loginSuccess;
      attempt->answered = true;
    });
  } else {
    // Leaving early has to undo the spinner and the flag set above, or the next attempt would be
    // refused.
    platform::Debug::Log("Unsupported login provider " + Auth::ToString(kind));
    HideSpinner();
    isLoggingIn = false;
    co_return;
  }

  // Real time: the form is used while the game is paused.
  while (!attempt->answered && attempt->elapsed < syncTimeout) {
    // With the default 50 seconds and frames of 0.02 seconds, the wait gives up after about 2500
    // frames.
    attempt->elapsed += platform::Time::unscaledDeltaTime;
    co_await platform::NextFrame();
  }
  // Must be cleared before the player can press RETRY, since the routine returns at once while it
  // is set.
  isLoggingIn = false;
  HideSpinner();
  Finish(*attempt);
}

// A timeout leaves answered false and failure empty, and so takes the same path as a refusal.
void SignInForm::Finish(const Attempt& attempt) {
  platform::Ref<SignInForm> self(*this);
  if (attempt.answered && attempt.success) {
    Popup("Login succeeded", "Cloud save is now enabled.", "OK", [self] {
      if (self) self->Close();
      Game::SetIsPaused(false);
    });
    return;
  }
  // Copied out because the RETRY action can run after the attempt is gone.
  const Provider kind = attempt.kind;
  if (ModalDialogManager* dialogs = ModalDialogManager::Instance()) {
    dialogs->ShowPopup(
        "Login failed", "Could not log in. " + attempt.failure, "RETRY",
        [self, kind] {
          if (self) self->LogIn(kind);
        },
        "Cancel", {});
  }
}

}  // namespace kelvard
