/*
 * Checks how version text is read, how the running build is stamped into the current save, and how
 * a save that needs a newer app stops the player with a dialog. Init sets the running version,
 * VersionInfo gives the run's shared record, and Update compares that record's minimum with the
 * running version, then either shows the dialog or puts the record into the save. This state is
 * process-wide, so tests that loop over versions reset it themselves.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/VersionInfo.h"
#include "platform/engine/Application.h"

namespace kelvard::test {
namespace {

class GameVersionTest : public CoreTest {
 protected:
  // The dialog manager must exist before a test calls Update. MakeDialogs also starts the engine
  // that DialogShown relies on.
  void SetUp() override {
    CoreTest::SetUp();
    dialogs = MakeDialogs();
  }
  // Runs a frame before looking, so each call also moves the engine on.
  bool DialogShown() {
    engine_->RunFrames(1);
    return dialogs.manager->IsVisible();
  }
  Dialogs dialogs;
};

TEST_F(GameVersionTest, VersionNumbersFromTheVersionText) {
  GameVersion::Init("2.0");
  EXPECT_EQ(GameVersion::MainVersion(), 2);
  EXPECT_EQ(GameVersion::Iteration(), 0);
  EXPECT_EQ(GameVersion::MinorIteration(), 0);
  // A part that is not a number counts as 0, as does a missing one: "2.0" above has minor
  // iteration 0.
  GameVersion::Init("1.x.7");
  EXPECT_EQ(GameVersion::VersionCode(), "1.0.7");
  GameVersion::Reset();
  EXPECT_EQ(GameVersion::VersionCode(), platform::Application::version());
}

TEST_F(GameVersionTest, TheBuildIsAReleaseOutsideTheEditor) {
  EXPECT_EQ(GameVersion::versionType(), GameVersion::VersionType::Release);
  EXPECT_FALSE(GameVersion::ShouldDebug());
  GameVersion::Init("1.5.0");
  EXPECT_EQ(GameVersion::ToString(), "Release-1.5.0 (2016-9-20)");
}

TEST_F(GameVersionTest, ANewRecordDescribesTheRunningBuild) {
  GameVersion::Init("1.5.0");
  const auto info = GameVersion::VersionInfo();
  EXPECT_EQ(info->versionCode, "1.5.0");
  EXPECT_EQ(info->firstVersionCode, "1.5.0");
  EXPECT_EQ(info->platform, platform::Application::platformName());
  EXPECT_EQ(info->versionType, GameVersion::VersionType::Release);
  EXPECT_EQ(info->minCompatibleVersion, "");
  // Each call returns the same object, not a copy. Later tests rely on this when they set
  // minCompatibleVersion through the returned pointer.
  EXPECT_EQ(GameVersion::VersionInfo().get(), info.get());
}

TEST_F(GameVersionTest, UpdateStampsTheCurrentSave) {
  GameVersion::Init("1.5.0");
  GameVersion::Update();
  EXPECT_FALSE(DialogShown());
  const auto save = SaveManager::LocalSave();
  // The save shares the run's record, so a later change to that record shows in the save as well.
  // Update has also filled the minimum, which is empty in a new record.
  EXPECT_EQ(save->versionInfo.get(), GameVersion::VersionInfo().get());
  EXPECT_EQ(save->versionInfo->minCompatibleVersion, "1.4.15");
  EXPECT_EQ(save->versionInfo->versionCode, "1.5.0");
}

TEST_F(GameVersionTest, AnOlderAppThanTheMinimumIsStopped) {
  struct Case {
    const char* running;
    bool stopped;
  };
  // Parts are compared from left to right as numbers: 1.3.99 is stopped because 3 < 4, although 99
  // > 15. The minimum itself is allowed, and 2.0 passes on its first part.
  for (const Case c : {Case{"1.4.14", true}, Case{"1.3.99", true}, Case{"0.9.0", true}, Case{"1.4.15", false},
                       Case{"1.5.0", false}, Case{"2.0", false}}) {
    // The record and the save would otherwise carry over from the previous case, including its
    // minimum version.
    GameVersion::Reset();
    SaveManager::SetSaveGameTemp(nullptr);
    GameVersion::VersionInfo()->minCompatibleVersion = "1.4.15";
    GameVersion::Init(c.running);
    GameVersion::Update();
    EXPECT_EQ(DialogShown(), c.stopped) << c.running;
    // Pointer identity shows whether Update stamped the save; equal contents would not prove it.
    EXPECT_EQ(SaveManager::LocalSave()->versionInfo.get() == GameVersion::VersionInfo().get(), !c.stopped)
        << c.running << ": an incompatible build stamps nothing";
    if (c.stopped) {
      EXPECT_EQ(dialogs.title->text, "Incompatible version");
      EXPECT_EQ(dialogs.message->text, "You need to update this game to at least 1.4.15 before continuing.");
      EXPECT_EQ(dialogs.primaryText->text, "Update");
      // Closes the dialog, which the next case would otherwise still find visible.
      dialogs.primary->Click();
    }
  }
}

TEST_F(GameVersionTest, TheUpdateButtonQuits) {
  GameVersion::VersionInfo()->minCompatibleVersion = "9.0.0";
  GameVersion::Init("1.5.0");
  GameVersion::Update();
  ASSERT_TRUE(DialogShown());
  dialogs.primary->Click();
  EXPECT_TRUE(engine_->engine().quitRequested());
}

TEST_F(GameVersionTest, AMinimumOfTheWrongFormIsIgnored) {
  // Too few parts, a part that is not a number, and too many parts. Running 1.0.0 would be stopped
  // if any of these counted as 1.4, so the absent dialog shows that the minimum was skipped.
  // Update then replaces it with the build's own.
  for (const char* minimum : {"1.4", "1.4.x", "1.4.15.2"}) {
    GameVersion::Reset();
    SaveManager::SetSaveGameTemp(nullptr);
    GameVersion::VersionInfo()->minCompatibleVersion = minimum;
    GameVersion::Init("1.0.0");
    GameVersion::Update();
    EXPECT_FALSE(DialogShown()) << minimum;
    EXPECT_EQ(SaveManager::LocalSave()->versionInfo->minCompatibleVersion, "1.4.15") << minimum;
  }
}

TEST_F(GameVersionTest, TheFirstVersionFromALegacySave) {
  GameVersion::Init("1.5.0");
  FakeLegacySave save;
  // The full form written by ToString: the version is taken from between the type's dash and the
  // bracketed date.
  save.strings["gameversion"] = "Release-1.4.9 (2016-9-20)";
  GameVersion::UpdateFirtsVersionStringLegacy(save);
  EXPECT_EQ(GameVersion::firstVersionString, "1.4.9");
  EXPECT_EQ(SaveManager::LocalSave()->versionInfo->firstVersionCode, "1.4.9");

  // The short entry wins over the full one, which is still present and says 1.4.9.
  save.strings["gameversionshort"] = "1.2.3";
  GameVersion::UpdateFirtsVersionStringLegacy(save);
  EXPECT_EQ(GameVersion::firstVersionString, "1.2.3");

  FakeLegacySave odd;
  // Without the type prefix the full form is not recognised, so the running version, 1.5.0, is
  // used instead of 1.4.9.
  odd.strings["gameversion"] = "1.4.9";
  GameVersion::UpdateFirtsVersionStringLegacy(odd);
  EXPECT_EQ(GameVersion::firstVersionString, "1.5.0");
}

}  // namespace
}  // namespace kelvard::test
