/*
 * Tests where the game keeps its saves and where it finds its data files. Both locations can be
 * set explicitly, and otherwise come from environment variables or a fallback. The explicit
 * settings are static and outlive a test, so the fixture clears them after each one, while
 * environment changes undo themselves at the end of their scope.
 */
#include "platform/os/Paths.h"

#include "PlatformTestSupport.h"
#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform {
namespace {

using testsupport::ModeOf;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

class PathsTest : public ::testing::Test {
 protected:
  // Empty paths mean "not set", which brings back the defaults for the next test.
  void TearDown() override {
    Paths::SetDataDir({});
    Paths::SetDataRoot({});
  }
};

TEST_F(PathsTest, DefaultDataDirFollowsXdgDataHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(Paths::DefaultDataDir(), std::filesystem::path("/srv/data/kelvard"));
  }
  ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", "/home/ragna");
  EXPECT_EQ(Paths::DefaultDataDir(), std::filesystem::path("/home/ragna/.local/share/kelvard"));
  // A relative XDG_DATA_HOME is ignored, so the result is the same HOME path as when the variable
  // is unset.
  ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
  EXPECT_EQ(Paths::DefaultDataDir(), std::filesystem::path("/home/ragna/.local/share/kelvard"));
}

TEST_F(PathsTest, DataDirIsCreatedPrivateOnDemand) {
  TempFolder dir;
  const auto data = dir / "a" / "b" / "kelvard";
  // Setting the folder only stores it. The DataDir() call below creates it, along with missing
  // parents, each with mode 0700.
  Paths::SetDataDir(data);
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_EQ(Paths::DataDir(), data);
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_EQ(ModeOf(data), 0700u);
  EXPECT_EQ(ModeOf(dir / "a"), 0700u);
}

TEST_F(PathsTest, DefaultDataDirUsedWhenNoneSet) {
  TempFolder dir;
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
  Paths::SetDataDir({});
  EXPECT_EQ(Paths::DataDir(), dir / "kelvard");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "kelvard"));
}

TEST_F(PathsTest, RelativeDataDirIsFixedWhenSet) {
  TempFolder dir;
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Paths::SetDataDir("rel/data");
  // The working directory is put back before DataDir() is called, so a path resolved only at that
  // point would end up in the wrong place.
  std::filesystem::current_path(old);
  const auto data = Paths::DataDir();
  EXPECT_TRUE(data.is_absolute());
  // equivalent() compares the actual folders, so a symbolic link in the temporary path does no
  // harm.
  EXPECT_TRUE(std::filesystem::equivalent(data, dir / "rel" / "data"));
}

TEST_F(PathsTest, EnsureUsableReportsWhyNot) {
  TempFolder dir;
  EXPECT_EQ(Paths::EnsureUsable(dir / "fresh"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "fresh"));
  // Whatever the check does to try the folder, it must leave nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "fresh"));

  ASSERT_TRUE(WriteFileAtomic(dir / "file", "x"));
  const auto notFolder = Paths::EnsureUsable(dir / "file");
  ASSERT_TRUE(notFolder.has_value());
  EXPECT_NE(notFolder->find("not a folder"), std::string::npos) << *notFolder;

  const auto underFile = Paths::EnsureUsable(dir / "file" / "sub");
  ASSERT_TRUE(underFile.has_value());
  EXPECT_NE(underFile->find("file"), std::string::npos);
  // The reason has to fit on one line.
  EXPECT_EQ(underFile->find('\n'), std::string::npos);

  EXPECT_TRUE(Paths::EnsureUsable("/proc/kelvard-cannot-be-here").has_value());
}

TEST_F(PathsTest, EnsureUsableRefusesReadOnlyFolder) {
  // Root can write to a folder of mode 0500, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempFolder dir;
  const auto ro = dir / "ro";
  std::filesystem::create_directory(ro);
  ::chmod(ro.c_str(), 0500);
  EXPECT_TRUE(Paths::EnsureUsable(ro).has_value());
}

// The explicit root wins over the environment variable, and clearing it lets the variable count
// again. With neither, the source tree's data folder is used if it exists, otherwise a folder
// named "data".
TEST_F(PathsTest, DataRootOrder) {
  TempFolder dir;
  {
    ScopedEnv env("KELVARD_DATA_ROOT", dir.path().string());
    EXPECT_EQ(Paths::DataRoot(), dir.path());
    Paths::SetDataRoot(dir / "explicit");
    EXPECT_EQ(Paths::DataRoot(), dir / "explicit");
    Paths::SetDataRoot({});
    EXPECT_EQ(Paths::DataRoot(), dir.path());
  }
  ScopedEnv unset("KELVARD_DATA_ROOT", std::nullopt);
  const auto fallback = Paths::DataRoot();
  if (std::filesystem::is_directory(KELVARD_SOURCE_DATA_DIR)) {
    EXPECT_EQ(fallback, std::filesystem::path(KELVARD_SOURCE_DATA_DIR));
  } else {
    EXPECT_EQ(fallback.filename(), "data");
  }
}

}  // namespace
}  // namespace platform
