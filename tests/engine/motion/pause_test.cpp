// Pausing the runtime: game time, physics steps, game-time waits and tweens stand still while
// unscaled ones go on, and resuming continues exactly as if the pause had never been.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

// Everything a level runs on game time, and one thing on unscaled time.
class Clockwork : public Component {
 public:
  int fixedSteps = 0;
  int gameTicks = 0;      // one per 0.25 s of game time
  int unscaledTicks = 0;  // one per 0.25 s of unscaled time
  float gameValue = 0.0f;
  float uiValue = 0.0f;

  void Begin() {
    StartCoroutine(GameTicker());
    StartCoroutine(UnscaledTicker());
    Tween::To([this] { return gameValue; }, [this](float v) { gameValue = v; }, 100.0f, 4.0f)
        .SetTarget(*this)
        .SetEase(Ease::Linear);
    Tween::To([this] { return uiValue; }, [this](float v) { uiValue = v; }, 100.0f, 4.0f)
        .SetTarget(*this)
        .SetEase(Ease::Linear)
        .SetIgnoreTimeScale();
  }

 protected:
  void FixedUpdate() override { ++fixedSteps; }

 private:
  Routine GameTicker() {
    for (;;) {
      co_await WaitForSeconds(0.25);
      ++gameTicks;
    }
  }
  Routine UnscaledTicker() {
    for (;;) {
      co_await WaitForSecondsUnscaled(0.25);
      ++unscaledTicks;
    }
  }
};

struct Snapshot {
  double gameTime;
  int fixedSteps, gameTicks, unscaledTicks;
  float gameValue, uiValue;
};

Snapshot Take(const Runtime& rt, const Clockwork& c) {
  return {rt.GameTime(), c.fixedSteps, c.gameTicks, c.unscaledTicks, c.gameValue, c.uiValue};
}

}  // namespace

class PauseTest : public testsupport::RuntimeTest {
 protected:
  Clockwork& Build() {
    Clockwork& c = Make("clockwork").AddComponent<Clockwork>();
    c.Begin();
    return c;
  }
};

TEST_F(PauseTest, PausedGameTimeStandsStillWhileUnscaledTimeGoesOn) {
  Clockwork& c = Build();
  Frames(60);  // one second in
  Rt().SetPaused(true);
  const Snapshot before = Take(Rt(), c);
  const double unpaused = Rt().UnpausedTime();
  Frames(120);  // two seconds paused
  const Snapshot during = Take(Rt(), c);
  EXPECT_EQ(Rt().UnpausedTime(), unpaused) << "the player's own clock waits too";

  EXPECT_EQ(during.gameTime, before.gameTime);
  EXPECT_EQ(during.fixedSteps, before.fixedSteps);
  EXPECT_EQ(during.gameTicks, before.gameTicks);
  EXPECT_FLOAT_EQ(during.gameValue, before.gameValue);
  EXPECT_DOUBLE_EQ(Rt().DeltaTime(), 0.0);
  EXPECT_DOUBLE_EQ(Rt().TimeScale(), 1.0) << "the game's own time scale is kept";
  // The unscaled clock and what runs on it went on for the two seconds.
  EXPECT_EQ(during.unscaledTicks, before.unscaledTicks + 8);
  EXPECT_NEAR(during.uiValue, before.uiValue + 50.0f, 0.5f);
}

TEST_F(PauseTest, ResumingContinuesExactlyAsIfThePauseHadNeverBeen) {
  // The same second and a half of game time, once straight through and once with a pause of
  // about three seconds in the middle.
  Clockwork* c = &Build();
  Frames(90);
  const Snapshot straight = Take(Rt(), *c);

  Restart();
  c = &Build();
  Frames(37);
  Rt().SetPaused(true);
  Frames(183);
  Rt().SetPaused(false);
  Frames(53);
  const Snapshot paused = Take(Rt(), *c);

  EXPECT_EQ(paused.gameTime, straight.gameTime);
  EXPECT_EQ(paused.fixedSteps, straight.fixedSteps);
  EXPECT_EQ(paused.gameTicks, straight.gameTicks);
  EXPECT_EQ(paused.gameValue, straight.gameValue);
  EXPECT_GT(paused.unscaledTicks, straight.unscaledTicks);
}

TEST_F(PauseTest, PauseChangesAreAnnouncedOnceAndRunForStopsWhilePaused) {
  int changes = 0;
  bool last = false;
  Rt().OnPauseChanged.Subscribe(&changes, [&](bool paused) {
    ++changes;
    last = paused;
  });
  Rt().SetPaused(true);
  Rt().SetPaused(true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(last);
  const int64_t frame = Rt().FrameCount();
  Rt().RunFor(5.0);  // would never end on a clock that stands still
  EXPECT_EQ(Rt().FrameCount(), frame + 1);
  Rt().SetPaused(false);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(last);
}
