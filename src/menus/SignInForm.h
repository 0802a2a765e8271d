#pragma once

#include <memory>
#include <string>

#include "online/IAuthenticationProvider.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/gui/Button.h"
#include "platform/gui/InputField.h"

namespace kelvard {

// The screen on which the player makes an account of the maker's service or
// signs in with one, so that the saved game is backed up to the cloud. It
// lies, inactive, under the game manager; the pause menu, the cloud-save
// prompt and the e-mail reminder open it.
class SignInForm : public platform::Component {
 public:
  using Provider = Varnel::Authentication::Provider;

  platform::Ref<platform::InputField> emailField;
  platform::Ref<platform::InputField> passwordField;
  // Real seconds a sign-in waits for its answer.
  float syncTimeout = 50.0f;
  bool isLoggingIn = false;

  // Buttons bound to the operations below; a layout may leave any out.
  platform::Ref<platform::Button> createAccountButton;
  platform::Ref<platform::Button> signInButton;
  platform::Ref<platform::Button> forgotPasswordButton;
  platform::Ref<platform::Button> privacyPolicyButton;
  platform::Ref<platform::Button> closeButton;
  platform::Ref<platform::Button> facebookButton;

  // The form under the game manager, also while it is closed; none without one.
  static SignInForm* Find();

  void Open();
  void Close();
  void CreateAccount();
  void SignIn();
  void ForgotPassword();
  void ShowPrivacyPolicy();
  void ConnectWithFacebook();
  void LogIn(Provider kind);

  // The sign-in forms' test of an e-mail address, on the text as typed.
  static bool IsValidEmail(const std::string& typed);
  // Surrounding blanks removed.
  static std::string Trimmed(const std::string& text);

  void Awake() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  // One sign-in attempt; the provider's answer may come after the form gave up
  // on it, or after the form is gone, so the attempt is shared with it.
  struct Attempt {
    bool answered = false;
    bool success = false;
    std::string failure;
    Provider kind = Provider::None;
    float elapsed = 0.0f;
  };

  void CreateVarnelAccount();
  void RejectPassword(const std::string& title, const std::string& message);
  void FocusEmail();
  platform::Routine LogInRoutine(Provider kind);
  void Finish(const Attempt& attempt);
  std::string EmailText() const;
  std::string PasswordText() const;

  std::shared_ptr<Attempt> attempt_;
  bool bound_ = false;
};

}  // namespace kelvard
