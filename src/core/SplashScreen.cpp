/*
 * Runs the opening screen: Start launches a routine that sets up the display, waits one frame and
 * loads the "GameLoader" scene, while OnGUI draws the splash picture.
 */
#include "core/SplashScreen.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GUI.h"

namespace kelvard {

KELVARD_COMPONENT(SplashScreen);

void SplashScreen::Start() { StartRoutine(SplashRoutine()); }

platform::Routine SplashScreen::SplashRoutine() {
  using platform::Screen;
  using platform::ScreenOrientation;
  Screen::autorotateToLandscapeLeft = true;
  Screen::autorotateToLandscapeRight = true;
  Screen::autorotateToPortrait = false;
  Screen::autorotateToPortraitUpsideDown = false;
  // Only a portrait screen is turned, so a device already held in either landscape direction keeps
  // it.
  if (Screen::orientation == ScreenOrientation::Portrait ||
      Screen::orientation == ScreenOrientation::PortraitUpsideDown) {
    Screen::orientation = ScreenOrientation::LandscapeLeft;
  }
  platform::Application::targetFrameRate = 60;
  co_await platform::NextFrame();

  // Set before the scene change is requested, so code of the next scene already finds
  // SplashInitComplete true.
  splashInitComplete_ = true;
  platform::SceneManager::LoadScene("GameLoader");
}

void SplashScreen::OnGUI() {
  if (splashTexture.empty()) return;
  const float w = splashImageSize.x;
  const float h = splashImageSize.y;
  // On a 1280 by 720 screen a 320 by 320 picture starts at (480, 200).
  const platform::Rect centred{(static_cast<float>(platform::Screen::width) - w) / 2.0f,
                               (static_cast<float>(platform::Screen::height) - h) / 2.0f, w, h};
  platform::GUI::DrawTexture(centred, splashTexture);
}

void SplashScreen::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("splashTexture", splashTexture);
  fields.Get("splashImageSize", splashImageSize);
}

}  // namespace kelvard
