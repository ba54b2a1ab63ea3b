// The clocks: a large time scale runs no more than the capped physics steps in a frame, and the
// simulated clock's date-time starts at the launch and advances by the unscaled frame time.

#include <chrono>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

class StepCounter : public Component {
 public:
  int steps = 0;

 protected:
  void FixedUpdate() override { ++steps; }
};

class ClockTest : public testsupport::RuntimeTest {};

TEST_F(ClockTest, ALargeTimeScaleRunsAtMostTheCappedStepsAFrame) {
  auto& counter = Make("counter").AddComponent<StepCounter>();
  struct Case {
    double scale;
    int framesFor8Steps;  // frames until 8 physics steps have run
  };
  for (const Case c : {Case{1.0, 10}, Case{2.0, 5}, Case{100.0, 1}}) {
    SCOPED_TRACE(c.scale);
    Rt().SetTimeScale(c.scale);
    Frames(1);  // settle the accumulator at the new scale
    const int before = counter.steps;
    const double gameBefore = Rt().GameTime();
    Frames(c.framesFor8Steps);
    EXPECT_NEAR(counter.steps - before, 8, 1);
    EXPECT_LE(Rt().GameTime() - gameBefore, c.framesFor8Steps * Runtime::kMaxStepsPerFrame * Runtime::kFixedDeltaTime + 1e-9);
  }
  // Scale 100 wants 1.67 s of game time a frame; it gets 8 steps' worth, and exactly 8 steps.
  const int before = counter.steps;
  const double gameBefore = Rt().GameTime();
  Frames(10);
  EXPECT_EQ(counter.steps - before, 10 * Runtime::kMaxStepsPerFrame);
  EXPECT_NEAR(Rt().GameTime() - gameBefore, 10 * Runtime::kMaxStepsPerFrame * Runtime::kFixedDeltaTime, 1e-9);
}

TEST_F(ClockTest, TheSimulatedDateTimeStartsAtLaunchAndFollowsTheUnscaledFrames) {
  const auto launch = Rt().LocalNow();
  const auto wall = std::chrono::system_clock::now();
  EXPECT_LE(launch, wall);
  EXPECT_GT(launch, wall - std::chrono::minutes(1)) << "the launch date-time is today's";
  Frames(60);
  EXPECT_EQ(Rt().LocalNow() - launch, std::chrono::seconds(1)) << "60 frames are exactly one second";
  // Game time runs twice as fast; the date-time keeps to the unscaled frames.
  Rt().SetTimeScale(2.0);
  auto previous = Rt().LocalNow();
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    EXPECT_GT(Rt().LocalNow(), previous);
    previous = Rt().LocalNow();
  }
  EXPECT_EQ(Rt().LocalNow() - launch, std::chrono::seconds(3));
  EXPECT_EQ(Time::LocalNow(), Rt().LocalNow());
}

class RealClockTest : public testsupport::RuntimeTest {
 public:
  RealClockTest() { options.simulatedClock = false; }
};

TEST_F(RealClockTest, TheWindowedDateTimeIsTheSystemClock) {
  const auto before = std::chrono::system_clock::now();
  Frames(3);
  const auto now = Rt().LocalNow();
  EXPECT_GE(now, before);
  EXPECT_LE(now, std::chrono::system_clock::now());
}

}  // namespace
