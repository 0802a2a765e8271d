/*
 * Checks the process-wide queue that any thread may fill and that RunPending drains on the calling
 * thread. Enqueue only stores an action; RunPending runs those already waiting, in order of
 * arrival, and Clear drops them without running them. Because the queue is static state, the
 * fixture empties it before and after each test.
 */
#include "platform/os/Dispatcher.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThreadDispatcher::Clear(); }
  void TearDown() override { MainThreadDispatcher::Clear(); }
};

TEST_F(DispatcherTest, RunsInQueueOrder) {
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) MainThreadDispatcher::Enqueue([&order, i] { order.push_back(i); });
  EXPECT_TRUE(order.empty());
  MainThreadDispatcher::RunPending();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  MainThreadDispatcher::RunPending();
  EXPECT_EQ(order.size(), 5u);
}

TEST_F(DispatcherTest, ActionsQueuedDuringARunWaitForTheNext) {
  std::vector<std::string> log;
  MainThreadDispatcher::Enqueue([&] {
    log.push_back("first");
    // This inner action runs in the second RunPending, after the outer lambda is gone. That works
    // because log belongs to the test body, which outlives both runs.
    MainThreadDispatcher::Enqueue([&] { log.push_back("queued by first"); });
  });
  MainThreadDispatcher::Enqueue([&] { log.push_back("second"); });
  MainThreadDispatcher::RunPending();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  // Holding new arrivals back keeps a run finite even when an action queues itself again.
  EXPECT_EQ(MainThreadDispatcher::PendingCount(), 1u);
  MainThreadDispatcher::RunPending();
  EXPECT_EQ(log.back(), "queued by first");
}

TEST_F(DispatcherTest, ClearDropsPendingActions) {
  int runs = 0;
  MainThreadDispatcher::Enqueue([&] { ++runs; });
  // A null action is dropped on entry, which is why the count below is 1 and not 2.
  MainThreadDispatcher::Enqueue(nullptr);
  EXPECT_EQ(MainThreadDispatcher::PendingCount(), 1u);
  MainThreadDispatcher::Clear();
  MainThreadDispatcher::RunPending();
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, AThrowingActionIsLoggedAndTheRestRun) {
  testsupport::LogRecord log;
  int runs = 0;
  MainThreadDispatcher::Enqueue([] { throw std::runtime_error("reply handler broke"); });
  MainThreadDispatcher::Enqueue([&] { ++runs; });
  MainThreadDispatcher::RunPending();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.AnyContains("reply handler broke"));
}

TEST_F(DispatcherTest, EnqueueFromManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  // One list per queueing thread. The actions that fill them run inside RunPending on the test
  // thread alone, so the lists need no lock.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kPerThread; ++i) MainThreadDispatcher::Enqueue([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  // Frames run while the threads are still queueing.
  while (started < kThreads) MainThreadDispatcher::RunPending();
  // Nothing can be queued after the joins, so a single further run empties the queue.
  for (auto& thread : threads) thread.join();
  MainThreadDispatcher::RunPending();

  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << t;
    // Each thread's actions keep that thread's order.
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

}  // namespace
}  // namespace platform
