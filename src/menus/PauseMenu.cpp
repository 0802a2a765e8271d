/*
 * Runs the pause menu: it follows the game-wide pause flag, shows or hides uiRoot to match, and
 * carries out what the menu's switches and buttons ask for. A pause event leads to Show, which
 * refreshes the controls through Init, and Hide clears the flag again on closing.
 * ScreenManager::RenderOnGUI is shared with the other screens: Show takes it as a drawing lock and
 * Hide gives it back. Update and LateUpdate remember the lock and the game state across frames, so
 * that HandleEscape can tell whether an Escape is meant for this menu.
 */
#include "menus/PauseMenu.h"

#include <utility>

#include "combat/Combat.h"
#include "core/Game.h"
#include "core/GameVersion.h"
#include "core/VersionInfo.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "online/Authenticator.h"
#include "online/IAuthenticationProvider.h"
#include "online/VarnelAccountAuthenticationProvider.h"
#include "menus/SignInForm.h"
#include "online/SocialManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "platform/os/Config.h"
#include "platform/os/OS.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/AmbientMusic.h"
#include "presentation/LoadingScreen.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"

namespace kelvard {

KELVARD_COMPONENT(PauseMenu);

namespace Auth = Varnel::Authentication;

namespace {
// Takes a reference to an object or to a component; for a component its whole game object is
// switched. An empty reference is passed over, so a scene may leave a control out.
template <class T>
void SetShown(const platform::Ref<T>& control, bool shown) {
  if (!control) return;
  // Decided at compile time, so a type needs to support just the call in its own branch.
  if constexpr (std::is_same_v<T, platform::GameObject>) {
    control->SetActive(shown);
  } else {
    control->gameObject().SetActive(shown);
  }
}

void SetPressable(const platform::Ref<platform::Button>& button, bool pressable) {
  if (button) button->interactable = pressable;
}

void Popup(const std::string& title, const std::string& message, const std::string& button) {
  // Without a dialog manager the message is dropped.
  if (ModalDialogManager* dialogs = ModalDialogManager::Instance()) dialogs->ShowPopup(title, message, button, {});
}

bool PopupShowing() {
  const ModalDialogManager* dialogs = ModalDialogManager::Instance();
  return dialogs && dialogs->IsPopupVisible();
}

bool SpinnerShowing() {
  const LoadingSpinner* spinner = LoadingSpinner::Instance();
  return spinner && spinner->gameObject().activeInHierarchy();
}

bool FightUnderWay() {
  // The instance is tested first because state is static and can be read even when no fight
  // exists.
  return Combat::Instance() && (Combat::state == Gamestate::Intro || Combat::state == Gamestate::Play);
}

std::string BoolText(bool value) { return value ? "True" : "False"; }
}  // namespace

// ---- life cycle ------------------------------------------------------------------------------------------------

void PauseMenu::Awake() {
  instance_ = platform::Ref<PauseMenu>(*this);
  BindControls();
  // If the scene starts with uiRoot active, this closes it the full way, which also frees drawing
  // and clears the pause flag. Otherwise it does nothing.
  Hide();
}

void PauseMenu::OnEnable() {
  pauseChanged_ = platform::EventSubscription<bool>(Game::OnPauseGame, [this](bool paused) { Game_OnPauseGame(paused); });
  syncSucceeded_ = platform::EventSubscription<>(SaveManager::SyncSucceeded, [this] { UpdateSyncInfo(); });
  SetGameServicesShown();
}

void PauseMenu::OnDisable() {
  pauseChanged_.Reset();
  syncSucceeded_.Reset();
}

void PauseMenu::OnDestroy() {
  // A menu destroyed while open must not keep the other screens from drawing.
  if (IsShown()) ScreenManager::RenderOnGUI = true;
  // Another menu may have put itself into instance_ in its own Awake; the old one must not clear
  // that reference on its way out.
  if (instance_.get() == this) instance_.Reset();
}

void PauseMenu::SetGameServicesShown() {
  // The game-services screens come only with a device that has a game-services platform.
  const bool services = SocialManager::ActiveSocialInterface() != SocialManager::SocialInterface::None;
  SetShown(achievementsButton, services);
  SetShown(leaderboardButton, services);
}

void PauseMenu::BindControls() {
  // A second pass would add every listener again, and one press would then run its handler twice.
  if (bound_) return;
  bound_ = true;
  // The helper does the null test and the binding in one place. The inner lambda copies handler,
  // since it runs long after this call has returned.
  const auto toggle = [this](const platform::Ref<platform::Toggle>& control, void (PauseMenu::*handler)(bool)) {
    if (control) control->onValueChanged.Add([this, handler](bool on) { (this->*handler)(on); });
  };
  toggle(soundsToggle, &PauseMenu::SoundsOn);
  toggle(musicToggle, &PauseMenu::MusicOn);
  toggle(replaysToggle, &PauseMenu::ReplaysOn);
  toggle(combatInfoToggle, &PauseMenu::SetCombatInfoVisibility);
  // ToggleAI is static, so it does not fit the helper's pointer to a member function; WinFight
  // below is bound directly for the same reason.
  if (aiCheatToggle) aiCheatToggle->onValueChanged.Add([](bool on) { ToggleAI(on); });

  const auto button = [this](const platform::Ref<platform::Button>& control, void (PauseMenu::*handler)()) {
    if (control) control->onClick.Add([this, handler] { (this->*handler)(); });
  };
  // Resuming needs no handler of its own, because Hide also ends the pause.
  button(resumeButton, &PauseMenu::Hide);
  button(titleMenuButton, &PauseMenu::ReturnToTitleMenu);
  button(contactButton, &PauseMenu::ContactDevelopers);
  button(logInButton, &PauseMenu::Login);
  button(logOutButton, &PauseMenu::LogOut);
  if (achievementsButton) achievementsButton->onClick.Add([] { SocialManager::ShowAchievements(); });
  if (leaderboardButton) leaderboardButton->onClick.Add([] { SocialManager::ShowLeaderboards(); });
  if (winFightButton) winFightButton->onClick.Add([] { WinFight(); });
}

// ---- showing and hiding ----------------------------------------------------------------------------------------

bool PauseMenu::IsShown() const { return uiRoot && uiRoot->activeSelf(); }

void PauseMenu::Game_OnPauseGame(bool paused) {
  const std::string& scene = platform::SceneManager::GetActiveScene().name;
  // In the title and loader scenes the menu stays down. Hide returns early when nothing is shown,
  // so a pause there keeps its flag.
  if (paused && scene != kTitleScene && scene != kLoaderScene) {
    Show();
  } else {
    Hide();
  }
}

void PauseMenu::Show() {
  // A repeated pause event while the menu is open ends here and does not reset its controls.
  if (!uiRoot || IsShown()) return;
  uiRoot->SetActive(true);
  ScreenManager::RenderOnGUI = false;
  platform::Trace::Line("pause: on");
  // Run on each opening, so the controls show the values of this moment and not those from Awake.
  Init();
}

void PauseMenu::Hide() {
  // This also ends a possible circle: clearing the flag below can raise the pause event, whose
  // handler calls Hide again. By then uiRoot is already inactive and the second call stops here,
  // so keep SetActive ahead of SetIsPaused.
  if (!IsShown()) return;
  uiRoot->SetActive(false);
  ScreenManager::RenderOnGUI = true;
  platform::Trace::Line("pause: off");
  Game::SetIsPaused(false);
}

void PauseMenu::Init() {
  platform::Debug::Log("Pausemenu init " + BoolText(Auth::Authenticator::HasLoggedIn()) + " " +
                       BoolText(Auth::Authenticator::IsVerified()));
  // The switches show the values as they are; setting them must not write them back.
  if (musicToggle) musicToggle->SetIsOnWithoutNotify(AmbientMusic::isOn);
  if (soundsToggle) soundsToggle->SetIsOnWithoutNotify(SoundManager::isSoundsOn);
  // A setting that was not stored yet reads as 0 and shows as off.
  if (replaysToggle) replaysToggle->SetIsOnWithoutNotify(platform::PlayerSettings::GetInt(kReplaysKey, 0) > 0);
  if (combatInfoToggle) {
    const auto player = Player::GetPlayerData();
    // Without player data the switch shows as off.
    combatInfoToggle->SetIsOnWithoutNotify(player && player->enableCombatInfo);
  }
  SetShown(replaysToggle, false);

  // Any existing Combat blocks these buttons, whatever its state. That is wider than
  // FightUnderWay, which asks for Intro or Play.
  const bool inFight = Combat::Instance() != nullptr;
  SetPressable(titleMenuButton, !inFight);
  SetPressable(logInButton, !inFight);
  SetPressable(logOutButton, !inFight);

  if (versionText) versionText->text = VersionLine();

  // Both are required: a debug build outside a fight hides these controls, and so does a release
  // build during one.
  const bool developerControls = platform::Debug::isDebugBuild() && FightUnderWay();
  SetShown(aiCheatToggle, developerControls);
  SetShown(winFightButton, developerControls);
  UpdateSyncInfo();
}

// Hides the account and sync controls whatever the login state is. Init calls it last on each
// opening, and a successful sync calls it again.
void PauseMenu::UpdateSyncInfo() {
  SetShown(loggedInAsText, false);
  SetShown(logInButton, false);
  SetShown(syncButton, false);
  SetShown(syncIcon, false);
  SetShown(syncedLabel, false);
  SetShown(logOutButton, false);
}

std::string PauseMenu::VersionLine() {
  return VersionLine(GameVersion::VersionInfo()->versionCode, GameVersion::versionType());
}

// Depends on its arguments alone: "1.2" with Release gives "Kelvard v1.2", and another type adds a
// space and its name.
std::string PauseMenu::VersionLine(const std::string& versionCode, GameVersion::VersionType type) {
  std::string line = "Kelvard v" + versionCode;
  if (type != GameVersion::VersionType::Release) line += " " + std::string(ToString(type));
  return line;
}

// ---- Escape ----------------------------------------------------------------------------------------------------

void PauseMenu::Update() { drawingFreeSinceLastFrame_ = drawingFreeSinceLastFrame_ && ScreenManager::RenderOnGUI; }

void PauseMenu::LateUpdate() {
  // After every screen's Update: the Escape that resumes here was not seen by
  // the screens below, which the drawing lock kept quiet all frame.
  HandleEscape();
  SetShown(syncButton, false);
  SetShown(syncIcon, false);
  const Game* game = Game::Instance();
  // Stored after HandleEscape has run, so that EscapeMayAct compares the current state with the
  // one from the frame before.
  lastFrameState_ = game ? game->State() : Gamestate::Undefined;
  // Starts the memory for the next frame, in which Update can lower it but not raise it. Say
  // another screen holds the lock now and closes on Escape in the next frame: drawing is free
  // again by then, but this value is still false, so the same key press does not also pause the
  // game.
  drawingFreeSinceLastFrame_ = ScreenManager::RenderOnGUI;
}

bool PauseMenu::EscapeMayAct() const {
  const Game* game = Game::Instance();
  // Play must hold in this frame and the previous one, so an Escape in the very frame that enters
  // Play does nothing. A visible popup or spinner blocks the key as well.
  return game && game->State() == Gamestate::Play && lastFrameState_ == Gamestate::Play && !PopupShowing() &&
         !SpinnerShowing();
}

void PauseMenu::HandleEscape() {
  if (!platform::Input::GetKeyUp(platform::KeyCode::Escape) || !EscapeMayAct()) return;
  if (Game::IsPaused()) {
    // Clears the flag and leaves the hiding to the pause event. When the game is paused without
    // this menu showing, Escape leaves that pause alone.
    if (IsShown()) Game::SetIsPaused(false);
  } else if (!IsShown() && ScreenManager::RenderOnGUI && drawingFreeSinceLastFrame_) {
    Game::SetIsPaused(true);
  }
}

// ---- switches --------------------------------------------------------------------------------------------------

void PauseMenu::SoundsOn(bool on) {
  // The static flag takes effect now, and the stored 1 or 0 keeps the choice. Init reads the flag
  // and not the setting, so both must be written together.
  SoundManager::isSoundsOn = on;
  platform::PlayerSettings::SetInt(SoundManager::kSoundsOnKey, on ? 1 : 0);
}

void PauseMenu::MusicOn(bool on) {
  AmbientMusic::isOn = on;
  platform::PlayerSettings::SetInt(AmbientMusic::kMusicOnKey, on ? 1 : 0);
}

// There is no flag in memory for this one; Init reads the setting itself and takes any value above
// 0 as on.
void PauseMenu::ReplaysOn(bool on) { platform::PlayerSettings::SetInt(kReplaysKey, on ? 1 : 0); }

void PauseMenu::SetCombatInfoVisibility(bool on) {
  // This choice lives in the player's data, not in PlayerSettings, so without a player there is
  // nowhere to put it and the change is dropped.
  if (const auto player = Player::GetPlayerData()) player->enableCombatInfo = on;
}

// ---- leaving and contact ---------------------------------------------------------------------------------------

void PauseMenu::ReturnToTitleMenu() {
  // Leaving a running fight would lose it without its result: the button is not pressable then.
  if (Combat::Instance()) return;
  // If clearing the flag already hid the menu through the pause event, the Hide below returns at
  // once; if not, it closes the menu and frees drawing before the scene changes.
  Game::SetIsPaused(false);
  Hide();
  LoadingScreen::SetLoading(true, std::string(kTitleLoadingText));
  platform::SceneManager::LoadScene(kTitleScene);
}

// Puts the part before the at sign on one line and the rest, at sign included, on the next. Text
// without an at sign comes back whole, so an empty address gives an empty label.
std::string PauseMenu::MailButtonLabel(const std::string& address) {
  const auto at = address.find('@');
  if (at == std::string::npos) return address;
  return address.substr(0, at) + "\n" + address.substr(at);
}

void PauseMenu::ContactDevelopers() {
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs) return;
  // Used for the button's label here; OpenEmail reads the setting again and checks it before
  // building a link.
  const std::string address = platform::Config::Current().Get("supportMail");
  dialogs->ShowPopup("Contacting the developer",
                     "The preferred way to get in contact is to use Discord. You can also try contacting via email, "
                     "but answering email is not guaranteed.",
                     "Discord", [this] { OpenDiscord(); }, MailButtonLabel(address), [this] { OpenEmail(); },
                     "Maybe later", {});
}

void PauseMenu::OpenDiscord() {
  const std::string invite = platform::Config::Current().Get("chatInvite");
  if (invite.empty()) {
    platform::Debug::LogWarning("No players' chat invite is set up");
    return;
  }
  platform::Application::OpenURL(invite);
}

// Parts that are empty are left out: with no user name and no provider lines, the body is the
// device line and the closing breaks. The save id appears only together with at least one provider
// line.
std::string PauseMenu::MailBody(const MailFacts& facts) {
  std::string body = "My device: " + facts.deviceModel + " OS: " + facts.operatingSystem;
  if (!facts.userName.empty()) body += "\nUsername: " + facts.userName;
  for (const auto& line : facts.providerLines) body += "\n" + line;
  if (!facts.providerLines.empty() && !facts.saveId.empty()) body += "\nSave id: " + facts.saveId;
  body += "\n\n";
  return body;
}

std::string PauseMenu::MailLink(const std::string& address, const MailFacts& facts) {
  // The facts come in as an argument, so the link can be built for given values without asking the
  // device or the player.
  return platform::OS::MailUrl(address, kMailSubject, MailBody(facts));
}

PauseMenu::MailFacts PauseMenu::CurrentMailFacts() {
  MailFacts facts;
  facts.deviceModel = platform::SystemInfo::deviceModel();
  facts.operatingSystem = platform::OS::PlatformName();
  if (const auto player = Player::GetPlayerData()) facts.userName = player->userName;
  // When nobody is logged in, providerLines and saveId stay empty and MailBody leaves both out.
  if (Auth::Authenticator::HasLoggedIn()) {
    for (const auto& provider : Auth::Authenticator::Providers()) {
      // Being logged in overall does not mean that each provider is, so those without a login are
      // skipped.
      if (!provider || !provider->HasLoggedIn()) continue;
      std::string line = provider->LoggedInUIText();
      if (!provider->IsVerified()) line += " (unverified)";
      facts.providerLines.push_back(std::move(line));
    }
    facts.saveId = SaveManager::IdentityId();
  }
  return facts;
}

void PauseMenu::OpenEmail() {
  const std::string address = platform::Config::Current().Get("supportMail");
  // Checked before the link is built, so a missing or malformed setting ends in a log entry and no
  // URL is opened.
  if (!platform::OS::IsMailAddress(address)) {
    platform::Debug::LogError("No valid support mail address is set up");
    return;
  }
  platform::Application::OpenURL(MailLink(address, CurrentMailFacts()));
}

// ---- game services and accounts --------------------------------------------------------------------------------

void PauseMenu::ConnectGameServices() {
  // A failed sign-in must not disturb the caller: anything derived from std::exception is logged
  // and goes no further.
  try {
    SocialManager::Login(false);
  } catch (const std::exception& e) {
    platform::Debug::LogError(std::string("Game services sign-in failed: ") + e.what());
  }
}

void PauseMenu::Login() {
  // Tested before the form opens, so the player learns of a missing connection before typing
  // anything.
  if (!platform::OS::IsNetworkReachable()) {
    Popup("No Internet connection", "Please make sure you are connected to the Internet and try again.", "OK");
    return;
  }
  if (SignInForm* form = SignInForm::Find()) form->Open();
}

void PauseMenu::LogOut() {
  ModalDialogManager* dialogs = ModalDialogManager::Instance();
  if (!dialogs) return;
  // The sign-out itself happens in the callback, so opening this dialog and cancelling it changes
  // nothing.
  dialogs->ShowPopup("Log out", "Are you sure?", "Sign out", [this] { LogOutCallback(); }, "Cancel", {});
}

void PauseMenu::LogOutCallback() {
  platform::Debug::Log("LogOutCallback");
  Auth::Authenticator::SignOutAll();
  // Closing the menu also lifts the pause, as with every call to Hide on an open menu.
  Hide();
}

void PauseMenu::Sync() {
  const auto now = std::chrono::system_clock::now();
  // The value min() stands for no press so far. It has to be tested first, because subtracting it
  // from the current time would overflow. A press inside kSyncInterval is dropped without updating
  // the stored time, so repeated pressing does not push the next allowed sync further away.
  if (_lastRefreshPress != std::chrono::system_clock::time_point::min() && now - _lastRefreshPress < kSyncInterval) {
    return;
  }
  _lastRefreshPress = now;
  // A login that is not verified gets a silent login in place of a sync. Otherwise a sync starts,
  // unless one is already running.
  if (Auth::Authenticator::HasLoggedIn() && !Auth::Authenticator::IsVerified()) {
    Auth::Authenticator::SilentLogin(true, false);
    SetShown(syncButton, false);
    SetShown(syncIcon, true);
  } else if (!SaveManager::IsSyncing()) {
    SaveManager::Sync();
    UpdateSyncInfo();
  }
}

void PauseMenu::ResendVerificationEmail() {
  // Hidden before the request goes out, so that it cannot be pressed again while the answer is
  // pending.
  SetShown(resendVerificationButton, false);
  // The callback captures nothing from the menu, so it does not depend on the menu still existing
  // when the answer arrives.
  Auth::Authenticator::ResendVerificationEmail([](bool success, const std::string& error) {
    if (!success) {
      Popup("Sending verification email failed", error, "OK");
      return;
    }
    const auto account = Auth::Authenticator::GetProvider<Auth::VarnelAccountAuthenticationProvider>();
    Popup("Verification email sent",
          "If you do not receive the email to " + account->Email() + " in a short while, please contact the developer.",
          "OK");
  });
}

// ---- the fight's developer controls ----------------------------------------------------------------------------

void PauseMenu::ToggleAI(bool isOn) {
  if (Combat* combat = Combat::Instance()) combat->ToggleAI(isOn);
}

void PauseMenu::WinFight() {
  if (Combat* combat = Combat::Instance()) combat->EndCombat();
  // The pause is lifted whether or not there was a fight to end.
  Game::SetIsPaused(false);
}

// ---- scene fields ----------------------------------------------------------------------------------------------

void PauseMenu::ApplyFields(const platform::SceneFields& fields) {
  // Both helpers assign only when the scene supplies something, so a missing key leaves the
  // reference as it was. Controls that stay empty are passed over by the null tests in
  // BindControls, Init and SetShown.
  const auto object = [&fields](std::string_view key, platform::Ref<platform::GameObject>& out) {
    if (auto* o = fields.ObjectRef(key)) out = platform::Ref<platform::GameObject>(*o);
  };
  // T is deduced from the reference passed in, so the type of the field decides which component is
  // looked up under the key.
  const auto component = [&fields]<class T>(std::string_view key, platform::Ref<T>& out) {
    if (auto* c = fields.ComponentRef<T>(key)) out = platform::Ref<T>(*c);
  };
  object("uiRoot", uiRoot);
  component("syncedLabel", syncedLabel);
  component("soundsToggle", soundsToggle);
  component("musicToggle", musicToggle);
  component("replaysToggle", replaysToggle);
  component("combatInfoToggle", combatInfoToggle);
  component("versionText", versionText);
  component("loggedInAsText", loggedInAsText);
  component("logInButton", logInButton);
  component("logOutButton", logOutButton);
  component("titleMenuButton", titleMenuButton);
  component("aiCheatToggle", aiCheatToggle);
  component("winFightButton", winFightButton);
  component("achievementsButton", achievementsButton);
  component("leaderboardButton", leaderboardButton);
  object("syncButton", syncButton);
  object("syncIcon", syncIcon);
  object("resendVerificationButton", resendVerificationButton);
  component("resumeButton", resumeButton);
  component("contactButton", contactButton);
}

}  // namespace kelvard
