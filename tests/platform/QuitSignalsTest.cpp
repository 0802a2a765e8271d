// A quit signal ends the engine loop at a frame's end, as a closed window
// does; a closed pipe is a failed write, never the end of the process.

#include "platform/os/QuitSignals.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/engine/Engine.h"
#include "support/TestEngine.h"

namespace platform {
namespace {

class QuitSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuitSignals::Clear();
    QuitSignals::Install();
  }
  void TearDown() override {
    QuitSignals::Clear();
    // The handler removes itself as it runs; put the default back for the rest of the suite either way.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
  }
};

TEST_F(QuitSignalsTest, EachQuitSignalEndsTheRunAtTheNextFrame) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    QuitSignals::Clear();
    QuitSignals::Install();
    kelvard::test::TestEngine test;
    EXPECT_EQ(test.engine().Run(3), 3) << "no signal yet: the frames asked for";
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(QuitSignals::Received());
    EXPECT_EQ(QuitSignals::Signal(), signal);
    EXPECT_EQ(test.engine().Run(0), 0) << "the run ends before another frame";
  }
}

TEST_F(QuitSignalsTest, AWriteToAClosedPipeFailsInsteadOfEndingTheProcess) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  errno = 0;
  EXPECT_EQ(::write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

}  // namespace
}  // namespace platform
