/*
 * Puts the global state of the platform and of the screen services back to known values both
 * before and after a test, so that tests in one process don't affect one another. A derived
 * fixture's constructor runs after this one and may override the values, such as the screen size
 * of 1280 by 720.
 */
#pragma once

// A headless engine with the GUI pass installed, a fresh settings database
// and the shipped data, for the screen-service tests.

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Time.h"
#include "platform/gui/EventSystem.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiLayer.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/ScreenManager.h"
#include "support/TestEngine.h"

namespace kelvard::test {

class PresentationTest : public ::testing::Test {
 protected:
  PresentationTest() {
    platform::PlayerSettings::Open(settingsDir.path() / "settings.db");
    platform::QualitySettings::Reset();
    platform::GuiLayer::Install(engine.engine());
    platform::Screen::width = 1280;
    platform::Screen::height = 720;
    platform::GuiContext::Current().Reset();
    platform::EventSystem::Current().Reset();
    ScreenManager::RenderOnGUI = true;
  }
  // Runs before the members are destroyed, so the settings database is closed while its directory
  // still exists.
  ~PresentationTest() override {
    platform::Time::timeScale = 1.0f;
    platform::GuiContext::Current().Reset();
    platform::EventSystem::Current().Reset();
    ScreenManager::RenderOnGUI = true;
    platform::PlayerSettings::Close();
    platform::QualitySettings::Reset();
  }

  void Frames(int n) { engine.RunFrames(n); }

  // Declared before the engine and therefore destroyed after it, so objects that go down with the
  // engine still have the directory.
  TempDir settingsDir;
  TestEngine engine;
};

}  // namespace kelvard::test
