/*
 * Checks that a folder has one lock holder at a time, both between processes and within one, and
 * that a refusal says why. A forked child tries for the lock while the parent holds it and answers
 * through its exit status, because its failed checks would not reach the parent's test run.
 */
#include "platform/os/FolderLock.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using testsupport::TempFolder;

TEST(FolderLockTest, OneHolderAtATimeAndTheSecondIsToldWhy) {
  TempFolder dir;
  std::string error;
  auto first = FolderLock::Acquire(dir.path(), &error);
  ASSERT_TRUE(first.has_value()) << error;
  EXPECT_TRUE(first->held());

  // Another process, as a second copy of the game would be.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors, so its copies of the folder and the
  // lock cannot clean up what the parent still uses.
  if (child == 0) {
    std::string childError;
    const auto second = FolderLock::Acquire(dir.path(), &childError);
    const bool refused = !second && childError == "another Kelvard is using " + dir.path().string();
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second holder is refused by name";

  // Moved, the lock is still held; released, the next one gets it.
  FolderLock moved = std::move(*first);
  EXPECT_TRUE(moved.held());
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), &error).has_value());
  moved = FolderLock();
  EXPECT_TRUE(FolderLock::Acquire(dir.path(), &error).has_value()) << error;
}

TEST(FolderLockTest, ALockFileThatIsALinkIsRefused) {
  TempFolder dir;
  TempFolder elsewhere;
  // The link points to a file that does not exist. Opening through it would create that file,
  // which the last check rules out.
  std::filesystem::create_symlink(elsewhere / "target", dir / FolderLock::kFileName);
  std::string error;
  EXPECT_FALSE(FolderLock::Acquire(dir.path(), &error).has_value());
  EXPECT_NE(error.find(FolderLock::kFileName), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "target"));
}

}  // namespace
}  // namespace platform
