#pragma once

#include <string>
#include <vector>

#include "career/ButtonSubscription.h"
#include "core/Gamestate.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class Camera;
class TextMesh;
}  // namespace platform

namespace kelvard {

class CameraController;
class CareerData;
class CharacterData;
class GenericButton;
class HealthDisplay;
class TouchToMouseEvent;
class Warrior;

// The region's heads-up display: silver and epic point counters, the hearts
// of the player's figure and the 3D buttons (store, sheet, camera modes,
// sauna, refresh), drawn by a camera of its own; hiding the display switches
// that camera off. It routes touches to its buttons while shown and to the
// world otherwise, and at a region start may open the sauna or the sheet.
class HomeGUI : public platform::Component {
 public:
  // What the display opens by itself when the region has started.
  enum class Arrival { Nothing, Sauna, Sheet };
  static constexpr float kInitDelay = 0.1f;  // game time

  platform::Ref<HealthDisplay> healthDisplay;
  platform::Ref<platform::Camera> guiCamera;
  platform::Ref<TouchToMouseEvent> guiTouch;
  platform::Ref<TouchToMouseEvent> mainTouch;
  platform::Ref<GenericButton> addEpicButton;
  platform::Ref<GenericButton> addSilverButton;
  platform::Ref<GenericButton> optionsButton;
  platform::Ref<GenericButton> customizeButton;
  platform::Ref<GenericButton> viewModeButtonTopView;
  platform::Ref<GenericButton> viewModeButtonFollowMode;
  platform::Ref<GenericButton> healButton;
  platform::Ref<GenericButton> refreshButton;
  platform::Ref<CameraController> cameraController;
  platform::Ref<platform::TextMesh> silverText;
  platform::Ref<platform::TextMesh> epicText;
  platform::Ref<platform::GameObject> left;
  platform::Ref<platform::GameObject> right;
  platform::Ref<Warrior> warrior;
  platform::ScreenOrientation lastScreenOrientation = platform::ScreenOrientation::Unknown;

  // The display's choice at a region start: a wounded character goes to the sauna; one still
  // carrying only the starting sword and shield after exactly 3, 10 or 25 adventures sees the sheet.
  static Arrival ChooseArrival(const CareerData& career, const CharacterData& character);
  static std::string SilverLabel(int money) { return "$" + std::to_string(money); }
  static std::string EpicLabel(int epicPoints) { return "\u20ac" + std::to_string(epicPoints); }

  bool IsShown() const;
  void Show();
  void Hide();
  void AutoShowHide();
  // Keeps the anchors at the left and right screen edges.
  void PlaceAnchors();
  void OnLoadHome();
  void OnReturnFromCharacterMenu();
  void HandleButtonPress(GenericButton& button);
  // Opens the player's character sheet; the display hides only when it opened.
  bool OpenSheet();

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Init();
  void OpenSauna();
  void RouteTouches();
  void UpdateCounters();
  void UpdateHealButton();
  void UpdateHearts();
  std::vector<platform::Ref<GenericButton>> Buttons() const;

  std::vector<ButtonSubscription> presses_;
  platform::EventSubscription<int> heal_;
  platform::EventSubscription<> loadHome_;
  platform::EventSubscription<bool> pause_;
  platform::EventSubscription<Gamestate> state_;
};

}  // namespace kelvard
