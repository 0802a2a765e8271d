#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace kelvard {

// The fight's help: four pictures of the controls and the rules, each
// advanced by a tap, added to the fight controller by the intro's "Help".
class CombatTutorial : public platform::Component {
 public:
  static constexpr std::array<const char*, 4> screenIds{"tutorial_screen_1", "tutorial_screen_2", "tutorial_screen_3",
                                                        "tutorial_screen_4"};
  static constexpr const char* folder = "TutorialScreens";
  static constexpr float minTime = 0.2f;

  int currentScreenIndex = 0;
  std::shared_ptr<const platform::Texture> currentScreen;
  float timer = 0.0f;
  platform::Rect area;
  bool isDone = false;

  // Where a picture is drawn on a screen of the given size: 4:3, centred,
  // from 20 % to 90 % of the height.
  static platform::Rect AreaFor(float screenWidth, float screenHeight);

  void LoadScreen();
  void NextScreen();
  void End();

  void Update() override;
  void OnGUI() override;
};

}  // namespace kelvard
