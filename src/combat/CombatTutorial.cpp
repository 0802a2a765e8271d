/*
 * Shows a row of full pictures one at a time, moving on at each tap and destroying itself after
 * the last. Update only ever asks for the next screen, so LoadScreen has to be called from outside
 * for the first one. isDone is the single way out: the loading steps set it and Update then calls
 * End.
 */
#include "combat/CombatTutorial.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(CombatTutorial);

namespace {

// Reacts to the release, not the press, of the mouse button or a finger.
bool TapEnded() {
  if (platform::Input::GetMouseButtonUp(0)) return true;
  for (int i = 0; i < platform::Input::touchCount(); ++i) {
    const auto phase = platform::Input::GetTouch(i).phase;
    if (phase == platform::TouchPhase::Ended) return true;
  }
  return false;
}

}  // namespace

// On a 1600 by 1000 screen the picture is 700 high and about 933 wide, placed at x 333 and y 200.
platform::Rect CombatTutorial::AreaFor(float screenWidth, float screenHeight) {
  const float height = screenHeight * 0.7f;
  const float width = height * 4.0f / 3.0f;
  return {screenWidth * 0.5f - width * 0.5f, screenHeight * 0.2f, width, height};
}

void CombatTutorial::LoadScreen() {
  if (currentScreenIndex < 0 || currentScreenIndex >= static_cast<int>(screenIds.size())) {
    isDone = true;
    return;
  }
  auto picture = platform::Resources::LoadTexture(std::string(folder) + "/" + screenIds[currentScreenIndex]);
  // A picture that cannot be loaded ends the whole help instead of leaving the player on a blank
  // page.
  if (!picture) {
    isDone = true;
    return;
  }
  if (currentScreen) platform::Resources::UnloadAsset(currentScreen);
  currentScreen = std::move(picture);
  area = AreaFor(static_cast<float>(platform::Screen::width), static_cast<float>(platform::Screen::height));
  platform::Trace::Line("help: " + std::to_string(currentScreenIndex + 1));
}

void CombatTutorial::NextScreen() {
  ++currentScreenIndex;
  if (currentScreenIndex < static_cast<int>(screenIds.size())) {
    LoadScreen();
  } else {
    if (currentScreen) platform::Resources::UnloadAsset(currentScreen);
    currentScreen.reset();
    isDone = true;
  }
}

void CombatTutorial::End() {
  if (currentScreen) platform::Resources::UnloadAsset(currentScreen);
  currentScreen.reset();
  platform::GameObject::Destroy(*this);
}

void CombatTutorial::Update() {
  // Taps in the first 0.2 seconds of each picture are ignored, so one tap cannot skip two.
  if (timer < minTime) {
    timer += platform::Time::deltaTime;
  } else if (TapEnded()) {
    timer = 0.0f;
    NextScreen();
  }
  if (isDone) End();
}

void CombatTutorial::OnGUI() {
  if (!ScreenManager::RenderOnGUI || !currentScreen) return;
  platform::GUI::DrawTexture(area, currentScreen);
}

}  // namespace kelvard
