#include "menus/SocialSignInProto.h"

#include "menus/SignInForm.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/gui/Button.h"

namespace kelvard {

KELVARD_COMPONENT(SocialSignInProto);

void SocialSignInProto::Awake() {
  // Handed over before the form first wakes (it lies closed until Start
  // opens it), so the form binds the button as its own.
  if (form && socialButton) form->facebookButton = socialButton;
}

void SocialSignInProto::Start() {
  if (!form) {
    platform::Debug::LogError("SocialSignInProto: no sign-in form to open");
    return;
  }
  form->Open();
}

void SocialSignInProto::ApplyFields(const platform::SceneFields& fields) {
  if (auto* f = fields.ComponentRef<SignInForm>("form")) form = platform::Ref(*f);
  if (auto* b = fields.ComponentRef<platform::Button>("socialButton")) socialButton = platform::Ref(*b);
}

}  // namespace kelvard
