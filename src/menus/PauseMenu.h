#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/GameVersion.h"
#include "core/Gamestate.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"
#include "platform/gui/Toggle.h"

namespace kelvard {

// The pause menu on its retained-UI canvas under the game manager: open
// exactly while the game is paused outside the title and loader scenes.
// While open it holds the immediate-mode drawing lock, so no screen below
// draws or answers keys. It offers the sound, music and combat-information
// switches, the version line, the way back to the title, contact with the
// developer, the game-services boards and, in debug builds during a fight,
// the developer controls. The account widgets stay hidden.
class PauseMenu : public platform::Component {
 public:
  static constexpr const char* kReplaysKey = "replays_allowed";
  static constexpr const char* kTitleScene = "MainMenu";
  static constexpr const char* kLoaderScene = "GameLoader";
  static constexpr const char* kTitleLoadingText = "Title Menu";
  static constexpr const char* kMailSubject = "Message from Kelvard player";
  static constexpr std::chrono::seconds kSyncInterval{20};

  // What the support mail's body is made of; each part left empty is left out.
  struct MailFacts {
    std::string deviceModel;
    std::string operatingSystem;
    std::string userName;
    // The signed-in text of each signed-in provider, " (unverified)" added where it is not verified.
    std::vector<std::string> providerLines;
    std::string saveId;
  };

  platform::Ref<platform::GameObject> uiRoot;
  platform::Ref<platform::Text> syncedLabel;
  platform::Ref<platform::Toggle> soundsToggle;
  platform::Ref<platform::Toggle> musicToggle;
  platform::Ref<platform::Toggle> replaysToggle;
  platform::Ref<platform::Toggle> combatInfoToggle;
  platform::Ref<platform::Text> versionText;
  platform::Ref<platform::Text> loggedInAsText;
  platform::Ref<platform::Button> logInButton;
  platform::Ref<platform::Button> logOutButton;
  platform::Ref<platform::Button> titleMenuButton;
  platform::Ref<platform::Toggle> aiCheatToggle;
  platform::Ref<platform::Button> winFightButton;
  platform::Ref<platform::Button> achievementsButton;
  platform::Ref<platform::Button> leaderboardButton;
  platform::Ref<platform::GameObject> syncButton;
  platform::Ref<platform::GameObject> syncIcon;
  platform::Ref<platform::GameObject> resendVerificationButton;
  // The layout's other controls: a mouse has no back key, so the menu has its own way out.
  platform::Ref<platform::Button> resumeButton;
  platform::Ref<platform::Button> contactButton;

  static PauseMenu* Instance() { return instance_.get(); }

  // ---- handlers bound to the layout's controls ----
  void SoundsOn(bool on);
  void MusicOn(bool on);
  void ReplaysOn(bool on);
  void SetCombatInfoVisibility(bool on);
  void ReturnToTitleMenu();
  void ContactDevelopers();
  void ConnectGameServices();
  void Login();
  void LogOut();
  void Sync();
  void ResendVerificationEmail();
  // The developer controls of a fight.
  static void ToggleAI(bool isOn);
  static void WinFight();

  // ---- operations ----
  void Show();
  void Hide();
  void Init();
  void UpdateSyncInfo();
  void Game_OnPauseGame(bool paused);
  void OpenDiscord();
  void OpenEmail();
  void LogOutCallback();
  bool IsShown() const;

  // "Kelvard v" + the version, and the build type's name outside a release.
  static std::string VersionLine();
  static std::string VersionLine(const std::string& versionCode, GameVersion::VersionType type);
  static std::string MailBody(const MailFacts& facts);
  // The mail link to the support address, subject and body percent-encoded.
  static std::string MailLink(const std::string& address, const MailFacts& facts);
  static MailFacts CurrentMailFacts();
  // The e-mail button's label: the address on two lines, broken before its at sign.
  static std::string MailButtonLabel(const std::string& address);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void BindControls();
  void HandleEscape();
  // Escape may act now: the state was Play at the end of the last frame and
  // still is, so the Escape that closed another screen does not also pause.
  bool EscapeMayAct() const;
  void SetGameServicesShown();

  platform::EventSubscription<bool> pauseChanged_;
  platform::EventSubscription<> syncSucceeded_;
  std::chrono::system_clock::time_point _lastRefreshPress = std::chrono::system_clock::time_point::min();
  Gamestate lastFrameState_ = Gamestate::Undefined;
  // No other screen held the drawing lock at the end of the last frame nor at
  // this menu's Update: an Escape that closed a screen (the news panel, say)
  // this frame, before or after this menu's turn, does not also pause.
  bool drawingFreeSinceLastFrame_ = false;
  bool bound_ = false;

  static inline platform::Ref<PauseMenu> instance_;
};

}  // namespace kelvard
