// Which hook and which wait resumes at which point of the frame.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

// Records the point of the frame at which each hook, phase handler and coroutine wait runs. One
// part writes frame-stamped marks into a shared trace and compares the whole sequence; the other
// stores the game time at which a wait resumed and compares it with a count of simulated frames.
// Both the trace and the stored time are global, so each test resets what it uses before running
// frames.
std::vector<std::string> g_trace;

// The stamp is the frame count at the time of the call. It is 0 before the first frame has run,
// which is why Awake and OnEnable appear under f0.
void Mark(const std::string& what) {
  g_trace.push_back("f" + std::to_string(Time::FrameCount()) + ":" + what);
}

class Recorder : public Component {
 public:
  bool waitsStarted = false;

 protected:
  void Awake() override { Mark("Awake"); }
  void OnEnable() override { Mark("OnEnable"); }
  // A routine runs at once up to its first co_await, so "fixed-routine-begins" is logged inside
  // Start, ahead of Update of the same frame.
  void Start() override {
    Mark("Start");
    StartCoroutine(FixedWaiter());
    StartCoroutine(FrameWaiter());
    StartCoroutine(EndWaiter());
  }
  void FixedUpdate() override { Mark("FixedUpdate"); }
  void Update() override { Mark("Update"); }
  void LateUpdate() override { Mark("LateUpdate"); }
  void OnDisable() override { Mark("OnDisable"); }
  void OnDestroy() override { Mark("OnDestroy"); }

 private:
  Routine FixedWaiter() {
    Mark("fixed-routine-begins");
    co_await NextFixedStep();
    Mark("after-fixed-step");
  }
  Routine FrameWaiter() {
    co_await NextFrame();
    Mark("after-next-frame");
  }
  Routine EndWaiter() {
    co_await EndOfFrame();
    Mark("end-of-frame");
  }
};

}  // namespace

class FrameOrderTest : public testsupport::RuntimeTest {};

TEST_F(FrameOrderTest, HooksAndWaitsResumeAtTheirPointsOfTheFrame) {
  g_trace.clear();
  Runtime::Current().AddPhaseHandler(Phase::Physics, [] { Mark("physics-step"); });
  Runtime::Current().AddPhaseHandler(Phase::Tweens, [] { Mark("tweens"); });
  Runtime::Current().AddPhaseHandler(Phase::Animators, [] { Mark("animators"); });
  Runtime::Current().AddPhaseHandler(Phase::Render, [] { Mark("render"); });
  GameObject& go = Make("recorder");
  go.AddComponent<Recorder>();
  Frames(3);
  // Destruction waits for the end of the coming frame, so frame 4 still runs every update hook,
  // and OnDisable and OnDestroy follow its render.
  Destroy(go);
  Frames(1);

  // Frame 1 (t = 1/60) has no physics step; frame 2 (t = 2/60) has one; so has frame 3.
  const std::vector<std::string> expected = {
      "f0:Awake", "f0:OnEnable",
      "f1:Start", "f1:fixed-routine-begins", "f1:Update", "f1:tweens", "f1:animators", "f1:LateUpdate",
      "f1:render", "f1:end-of-frame",
      "f2:FixedUpdate", "f2:physics-step", "f2:after-fixed-step", "f2:Update", "f2:after-next-frame",
      "f2:tweens", "f2:animators", "f2:LateUpdate", "f2:render",
      "f3:FixedUpdate", "f3:physics-step", "f3:Update", "f3:tweens", "f3:animators", "f3:LateUpdate",
      "f3:render",
      "f4:FixedUpdate", "f4:physics-step", "f4:Update", "f4:tweens", "f4:animators", "f4:LateUpdate",
      "f4:render", "f4:OnDisable", "f4:OnDestroy",
  };
  EXPECT_EQ(g_trace, expected);
}

namespace {
struct WaitCase {
  const char* name;
  // Makes the routine on demand, so that it is created only after the case has been set up anew.
  std::function<Routine()> routine;
  double expectedResumeTime;  // game time of the frame in which the routine resumed
};

// Adds nothing of its own; the tests need some component to call StartCoroutine on.
class WaitHost : public Component {};

double g_resumedAt = -1;

Routine WaitSeconds(double s) {
  co_await WaitForSeconds(s);
  g_resumedAt = Time::GameTime();
}
Routine WaitUnscaled(double s) {
  co_await WaitForSecondsUnscaled(s);
  g_resumedAt = Time::GameTime();
}
Routine WaitFrame() {
  co_await NextFrame();
  g_resumedAt = Time::GameTime();
}
Routine WaitFixed() {
  co_await NextFixedStep();
  g_resumedAt = Time::GameTime();
}
// The inner routine stores the time, so this checks that awaiting a routine runs it with its own
// wait intact.
Routine Nested() {
  co_await WaitSeconds(0.5);
}
}  // namespace

TEST_F(FrameOrderTest, WaitsResumeInTheExpectedFrame) {
  const double f = Runtime::kSimulatedFrame;
  // The wait begins in frame 1, at t = 1/60. One second is 60 frames more, hence 61 * f; the
  // nested half second is 30 more, hence 31 * f. The first physics step, due at 0.02 s, falls in
  // frame 2, at about 0.033 s.
  const std::vector<WaitCase> cases = {
      {"one game second", [] { return WaitSeconds(1.0); }, 61 * f},
      {"zero seconds waits for the next frame", [] { return WaitSeconds(0.0); }, 2 * f},
      {"one unscaled second", [] { return WaitUnscaled(1.0); }, 61 * f},
      {"next frame", [] { return WaitFrame(); }, 2 * f},
      {"next physics step (first at t = 0.02)", [] { return WaitFixed(); }, 2 * f},
      {"nested routine", [] { return Nested(); }, 31 * f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected times count from a clock at zero, so each case needs a new runtime.
    TearDown();
    SetUp();
    // Stays at -1 if the routine never resumes, which matches no expected time.
    g_resumedAt = -1;
    Frames(1);  // started during frame 1, after its physics steps
    auto& host = Make("host").AddComponent<WaitHost>();
    host.StartCoroutine(c.routine());
    Frames(120);
    EXPECT_NEAR(g_resumedAt, c.expectedResumeTime, 1e-9);
  }
}

TEST_F(FrameOrderTest, ASinglePrecisionWaitOfWholeFramesDoesNotSlipAFrame) {
  auto& host = Make("host").AddComponent<WaitHost>();
  g_resumedAt = -1;
  // Started before any frame, the wait is due at 18 frames, as 18/60 = 0.3. A strict comparison
  // with the slightly larger 0.3f would find it not yet due there and resume it in frame 19.
  host.StartCoroutine(WaitSeconds(static_cast<double>(0.3f)));  // 0.3f is a little more than 0.3
  Frames(30);
  EXPECT_NEAR(g_resumedAt, 18 * Runtime::kSimulatedFrame, 1e-9);
}

TEST_F(FrameOrderTest, TheAfterPhysicsStepPointFollowsEveryPhysicsHandlerOfTheStep) {
  // A window that times the physics step is made before the physics world: its handler must
  // still run after the world's, in every step, without being added again each frame.
  g_trace.clear();
  // Added before the Physics handler on purpose: if the order of adding decided, this mark would
  // come first in each step.
  const int ids = Rt().AddPhaseHandler(Phase::AfterPhysicsStep, [] { Mark("after-physics-step"); });
  Rt().AddPhaseHandler(Phase::Physics, [] { Mark("physics-step"); });
  auto& host = Make("host").AddComponent<WaitHost>();
  host.StartCoroutine(WaitFixed());
  Frames(3);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"f2:physics-step", "f2:after-physics-step", "f3:physics-step",
                                               "f3:after-physics-step"}));
  EXPECT_NEAR(g_resumedAt, 2 * Runtime::kSimulatedFrame, 1e-9);
  Rt().RemovePhaseHandler(ids);
  Frames(1);
  // Frames 2 and 3 left two marks each. With the handler removed, frame 4 adds only the physics
  // mark, making five.
  EXPECT_EQ(g_trace.size(), 5u);
  EXPECT_EQ(g_trace.back(), "f4:physics-step");
}
