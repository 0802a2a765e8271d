/*
 * Asks the player to sign in again when the account provider loses its authorization. The provider
 * event leads to Show, the sign-in button to SignIn, and a successful login reply to Close. Show
 * and Close also switch the shared drawing flag and the game's pause, so they belong together as a
 * pair. The event is heard only while the component is enabled, whereas the button handlers are
 * added once in Awake.
 */
#include "menus/ReEnterCredentialsView.h"

#include "core/Game.h"
#include "online/Authenticator.h"
#include "online/VarnelAPI.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/OverlayMessageManager.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(ReEnterCredentialsView);

namespace Auth = Varnel::Authentication;

namespace {

// Without a dialog manager the message is dropped and the caller carries on.
void Popup(const std::string& title, const std::string& message) {
  if (ModalDialogManager* dialogs = ModalDialogManager::Instance()) dialogs->ShowPopup(title, message, "OK", {});
}

void HideSpinner() {
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Hide();
}

// Counted in characters, not bytes; SignIn does the counting.
constexpr std::size_t kMinPassword = 8;

}  // namespace

void ReEnterCredentialsView::ApplyFields(const platform::SceneFields& fields) {
  _canvas = fields.ComponentRef<platform::Canvas>("_canvas");
  _root = fields.ObjectRef("_root");
  _emailField = fields.ComponentRef<platform::InputField>("_emailField");
  _passwordField = fields.ComponentRef<platform::InputField>("_passwordField");
  signInButton = fields.ComponentRef<platform::Button>("signInButton");
  forgotPasswordButton = fields.ComponentRef<platform::Button>("forgotPasswordButton");
  closeButton = fields.ComponentRef<platform::Button>("closeButton");
}

void ReEnterCredentialsView::Awake() {
  // A second Awake would add every handler again, and one click would then start two logins.
  // Because binding happens once, the buttons must be set by ApplyFields before the first Awake.
  if (bound_) return;
  bound_ = true;
  if (signInButton) signInButton->onClick.Add([this] { SignIn(); });
  if (forgotPasswordButton) forgotPasswordButton->onClick.Add([this] { ForgotPassword(); });
  if (closeButton) closeButton->onClick.Add([this] { Close(); });
}

void ReEnterCredentialsView::OnEnable() {
  // The handler captures this view's pointer, so the subscription is held in a member that
  // OnDisable resets.
  deAuthorized_ = platform::EventSubscription<Auth::IAuthenticationProvider&>(
      Auth::Authenticator::ProviderDeAuthorized,
      [this](Auth::IAuthenticationProvider& provider) { Authenticator_ProviderDeAuthorized(provider); });
}

void ReEnterCredentialsView::OnDisable() { deAuthorized_.Reset(); }

void ReEnterCredentialsView::Authenticator_ProviderDeAuthorized(Auth::IAuthenticationProvider& provider) {
  platform::Debug::Log("Authenticator_ProviderDeAuthorized " + Auth::ToString(provider.ProviderType()) + " " +
                       (_isOpen ? "True" : "False"));
  // The event is ignored while the view is open, as another Show would overwrite an address the
  // player is editing. Other providers do not open it.
  if (!_isOpen && provider.ProviderType() == Auth::Provider::Varnel) Show();
}

void ReEnterCredentialsView::Show() {
  const auto account = Auth::Authenticator::GetProvider<Auth::VarnelAccountAuthenticationProvider>();
  if (!account->Email().empty()) {
    // Close sets both of these back, so a new way out of this view has to go through it.
    ScreenManager::RenderOnGUI = false;
    Game::SetIsPaused(true);
    _isOpen = true;
    if (_emailField) _emailField->text = account->Email();
  }
  if (_canvas) _canvas->SetEnabled(true);
  if (_root) _root->SetActive(true);
  platform::Trace::Line("resignin: open");
}

void ReEnterCredentialsView::Close() {
  ScreenManager::RenderOnGUI = true;
  Game::SetIsPaused(false);
  _isOpen = false;
  if (_canvas) _canvas->SetEnabled(false);
  if (_root) _root->SetActive(false);
  platform::Trace::Line("resignin: closed");
}

void ReEnterCredentialsView::SignIn() {
  const std::string password = _passwordField ? _passwordField->text : std::string();
  std::size_t length = 0;
  // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. An "é" is
  // the bytes C3 A9: C3 counts, A9 masks to 80 and does not, so eight of them give a length of 8
  // and pass.
  for (const unsigned char c : password) length += (c & 0xC0) != 0x80 ? 1 : 0;
  // Returns before the spinner is shown, since no login reply would come to hide it.
  if (length < kMinPassword) {
    Popup("Too short password", "Please enter valid password");
    return;
  }
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Show();
  // The reply may arrive after this view is destroyed. The Ref then tests false and Close is
  // skipped, while the banner and the hiding of the spinner need no view.
  platform::Ref<ReEnterCredentialsView> self(*this);
  const auto account = Auth::Authenticator::GetProvider<Auth::VarnelAccountAuthenticationProvider>();
  account->Login(
      _emailField ? _emailField->text : std::string(), password,
      [self](const std::string&) {
        if (OverlayMessageManager* banners = OverlayMessageManager::Instance()) banners->AddMessage("Signed in", "");
        HideSpinner();
        if (self) self->Close();
      },
      [](const std::string& failure) {
        // A failure leaves the view open with its fields as they are, so the player can try again.
        // Both replies must hide the spinner, as SignIn itself does not.
        Popup("Sign in failed", failure);
        HideSpinner();
      });
}

// Only opens the web page; the view stays open and the game paused for the sign-in afterwards.
void ReEnterCredentialsView::ForgotPassword() {
  platform::Application::OpenURL(VarnelAPI::GetAccountsUrl("forgotmypassword"));
}

}  // namespace kelvard
