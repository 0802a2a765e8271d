#pragma once

#include "online/IAuthenticationProvider.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/InputField.h"

namespace kelvard {

// Asks for the password again when the stored sign-in of the maker account
// has stopped being valid, so that the cloud save goes on.
class ReEnterCredentialsView : public platform::Component {
 public:
  platform::Ref<platform::Canvas> _canvas;
  platform::Ref<platform::GameObject> _root;
  platform::Ref<platform::InputField> _emailField;
  platform::Ref<platform::InputField> _passwordField;
  platform::Ref<platform::Button> signInButton;
  platform::Ref<platform::Button> forgotPasswordButton;
  platform::Ref<platform::Button> closeButton;

  bool IsOpen() const { return _isOpen; }

  void Show();
  void Close();
  void SignIn();
  void ForgotPassword();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Authenticator_ProviderDeAuthorized(Varnel::Authentication::IAuthenticationProvider& provider);

  bool _isOpen = false;
  bool bound_ = false;
  platform::EventSubscription<Varnel::Authentication::IAuthenticationProvider&> deAuthorized_;
};

}  // namespace kelvard
