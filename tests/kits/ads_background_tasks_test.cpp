// Background tasks: they run on another thread after their delay; the end of the run drops
// those still waiting; a failing task stays quiet; a test runner can take over.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "kits/ads/background_tasks.h"
#include "runtime_fixture.h"

namespace {

using kits::ads::BackgroundTasks;
using namespace std::chrono_literals;

class BackgroundTasksTest : public testsupport::RuntimeTest {
 protected:
  /// Waits (for real) until `flag` is set, at most a few seconds.
  static bool WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag.load(); ++i) std::this_thread::sleep_for(1ms);
    return flag.load();
  }
};

TEST_F(BackgroundTasksTest, ATaskRunsOnAnotherThreadAfterItsDelay) {
  std::atomic<bool> ran{false};
  std::thread::id where;
  const auto asked = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration waited{};
  BackgroundTasks::Get().RunAfter(5ms, [&] {
    waited = std::chrono::steady_clock::now() - asked;
    where = std::this_thread::get_id();
    ran = true;
  });
  ASSERT_TRUE(WaitFor(ran));
  EXPECT_NE(where, std::this_thread::get_id());
  EXPECT_GE(waited, 5ms) << "never before its delay";
}

TEST_F(BackgroundTasksTest, TheEndOfTheRunDropsWaitingTasksAndJoinsTheRest) {
  auto ran = std::make_shared<std::atomic<int>>(0);
  std::atomic<bool> quick{false};
  BackgroundTasks::Get().RunAfter(60s, [ran] { ++*ran; });
  BackgroundTasks::Get().RunAfter(0ms, [ran, &quick] {
    ++*ran;
    quick = true;
  });
  ASSERT_TRUE(WaitFor(quick));
  runtime.reset();  // must not wait out the minute
  EXPECT_EQ(ran->load(), 1);
}

TEST_F(BackgroundTasksTest, AFailingTaskEndsQuietly) {
  std::atomic<bool> threw{false};
  BackgroundTasks::Get().RunAfter(0ms, [&] {
    threw = true;
    throw std::runtime_error("lost connection");
  });
  ASSERT_TRUE(WaitFor(threw));
  std::atomic<bool> next{false};
  BackgroundTasks::Get().RunAfter(0ms, [&] { next = true; });
  EXPECT_TRUE(WaitFor(next)) << "later tasks still run";
}

TEST_F(BackgroundTasksTest, ARunnerTakesOverEveryTask) {
  std::vector<std::chrono::milliseconds> delays;
  BackgroundTasks::Task held;
  BackgroundTasks::Get().SetRunner([&](std::chrono::milliseconds d, BackgroundTasks::Task t) {
    delays.push_back(d);
    held = std::move(t);
  });
  bool ran = false;
  BackgroundTasks::Get().RunAfter(16ms, [&] { ran = true; });
  EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{16ms});
  EXPECT_EQ(BackgroundTasks::Get().ThreadCount(), 0u);
  EXPECT_FALSE(ran);
  held();
  EXPECT_TRUE(ran);
}

}  // namespace
