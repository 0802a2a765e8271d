#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class Button;
}

namespace kelvard {

class SignInForm;

// The development scene's sign-in: the shipped form with a social-network
// button bound, which the shipped game leaves out (the authenticator drops
// that provider at the next start, so a player would lose the sign-in). It
// drives the social provider and its login SDK's own sheet by hand and from
// --press scripts. Opens the form when the scene starts.
class SocialSignInProto : public platform::Component {
 public:
  platform::Ref<SignInForm> form;
  platform::Ref<platform::Button> socialButton;

  void Awake() override;
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
