#pragma once

#include <string>
#include <vector>

#include "career/ButtonSubscriptions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class GenericButton;

// The title scene's controller: where the menu camera goes first, which of
// the play board's buttons show, the settings switches (sounds, music), the
// web link and the quit question on Escape.
class MainMenu : public platform::Component {
 public:
  static constexpr float kCreationMoveSeconds = 0.9f;
  static constexpr const char* kWebSiteKey = "webSite";
  static constexpr const char* kQuitTitle = "QUIT";
  static constexpr const char* kQuitMessage = "Are you sure you want to quit?";

  platform::Ref<platform::GameObject> newCharacterPosition;
  platform::Ref<platform::GameObject> continueButton;
  bool showVersion = true;
  std::vector<platform::Ref<platform::GameObject>> testObjects;
  platform::Ref<platform::GameObject> menuCamera;
  platform::Ref<GenericButton> showAchievementsButton;
  platform::Ref<GenericButton> showLeaderboardsButton;
  platform::Ref<GenericButton> weblinkButton;
  platform::Ref<GenericButton> soundsButton;
  platform::Ref<GenericButton> musicButton;
  platform::Ref<GenericButton> replayToggleButton;

  // A character record, a player state other than GameOver, and the character alive.
  static bool HasLivingCharacter();
  static std::string SwitchText(const std::string& label, bool on);

  void MoveToCharacterCreation();
  void RegisterButtonHit(GenericButton& button);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ToggleSounds();
  void ToggleMusic();
  void OpenWebSite();
  void ShowQuitPopup();

  ButtonSubscriptions presses_;
};

}  // namespace kelvard
