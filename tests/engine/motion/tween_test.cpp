// Tweens on the frame loop: timing, start values, easing, loops, delays, kill, callbacks, clocks,
// targets that die, and the shapes of jumps, punches and shakes.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/motion/tween.h"
#include "engine/motion/tween_system.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

// A stand-in for the UI elements that tweens fade, fill and slide.
class FakeImage : public Component, public Fadeable, public Fillable, public AnchoredPositionTarget {
 public:
  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
  float FillAmount() const override { return fill; }
  void SetFillAmount(float f) override { fill = f; }
  Vec2 AnchoredPosition() const override { return anchored; }
  void SetAnchoredPosition(Vec2 p) override { anchored = p; }
  // These are public so that tests can set start values and read results directly, past the
  // interface the tweens use. Both start at 1, so a linear one-second fade to 0 reads 0.5 after
  // half a second.
  float alpha = 1.0f;
  float fill = 1.0f;
  Vec2 anchored{0.0f};
};

// Durations are turned into frame counts with this, so the expected values hold only while the
// fixture steps 1/60 s per frame.
constexpr int kFramesPerSecond = 60;

// The tolerance applies to each axis by itself, not to the distance between the two points.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

class TweenTest : public testsupport::RuntimeTest {
 protected:
  // Rounds to the nearest whole frame instead of cutting off, so a product that lands just under a
  // whole number does not lose a frame: 0.3 s is 18 frames, 1.25 s is 75.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * kFramesPerSecond))); }
  // Each call makes a new object, so tests can hold several boxes at once. Tests that call Restart
  // in a loop ask for a new box afterwards and do not carry a reference over.
  Transform& Box(Vec3 at = kVecZero) {
    GameObject& g = Make("box");
    g.transform().SetPosition(at);
    return g.transform();
  }
};

TEST_F(TweenTest, MoveRunsOnGameTimeAndCompletesOnceOnItsLastFrame) {
  Transform& t = Box();
  int completed = 0;
  Tween tween = Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Frames(30);
  ExpectVecNear(t.Position(), {5, 0, 0});
  EXPECT_TRUE(tween.IsActive());
  // This makes 59 of 60 frames, the last moment at which the callback must still be silent.
  Frames(29);
  EXPECT_EQ(completed, 0);
  Frames(1);  // frame 60: exactly one second
  // Compared exactly, unlike the halfway check: the last frame has to write the end value itself,
  // not an interpolation that comes close to it.
  EXPECT_EQ(t.Position(), Vec3(10, 0, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tween.IsActive());
  // Running on past the end shows that the callback does not repeat and that the system no longer
  // holds the tween.
  Frames(30);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}

TEST_F(TweenTest, TweensWithoutAnEaseUseTheDefault) {
  Transform& t = Box();
  Tween::Move(t, {8, 0, 0}, 1.0f);
  Seconds(0.5);
  // This check follows whatever the default ease is, while the next one pins the number: 8 * 0.75
  // = 6. Changing the default breaks only the second.
  EXPECT_NEAR(t.Position().x, 8.0f * Evaluate(kDefaultEase, 0.5f), 1e-4f);
  EXPECT_NEAR(t.Position().x, 6.0f, 1e-4f);  // out-quad: three quarters of the way at half time
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
  Transform& t = Box();
  int completed = 0;
  Tween::MoveY(t, -5.0f, 1.0f).SetDelay(2).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Seconds(1);
  EXPECT_EQ(t.Position(), kVecZero);  // nothing moves during the delay
  t.SetPosition({3, 5, 0});           // someone else moves it meanwhile
  // 2.5 s have now passed, 2 of them delay, so the move is half done: 5 + 0.5 * (-10) = 0. Had the
  // start been taken when the tween was made, at y 0, this would read -2.5.
  Seconds(1.5);
  ExpectVecNear(t.Position(), {3, 0, 0});  // halfway from y 5 to y -5, x untouched
  Seconds(0.5);
  ExpectVecNear(t.Position(), {3, -5, 0});
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndEndlessLoopsNeverComplete) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    double at;
    float expectedX;
    bool activeAfter;  // after 10 s
    int steps;         // step callbacks after 10 s
  };
  // Worked positions for a one-second move from 0 to 10: at 1.5 s the second restart loop is half
  // done, giving 5; at 1.25 s the yoyo is a quarter of the way back, giving 10 - 2.5 = 7.5; at
  // 7.25 s the endless tween is a quarter into its eighth loop, giving 2.5. Each direction of a
  // yoyo counts as a loop, so there and back is 2 loops and 2 steps.
  const Case cases[] = {
      {"restart, middle of loop 2", 3, LoopType::Restart, 1.5, 5.0f, false, 3},
      {"yoyo, middle of the way back", 2, LoopType::Yoyo, 1.25, 7.5f, false, 2},
      {"yoyo, ends where it started", 2, LoopType::Yoyo, 2.0, 0.0f, false, 2},
      {"endless", -1, LoopType::Restart, 7.25, 2.5f, true, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Transform& t = Box();
    int steps = 0;
    int completed = 0;
    Tween tween = Tween::MoveX(t, 10.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completed; });
    Seconds(c.at);
    EXPECT_NEAR(t.Position().x, c.expectedX, 1e-3f);
    // Brings every case to 10 s in total, whatever its sampling time, so the step counts are
    // comparable. The endless tween finishes its tenth loop on the last of these frames.
    Seconds(10.0 - c.at);
    EXPECT_EQ(tween.IsActive(), c.activeAfter);
    EXPECT_EQ(completed, c.activeAfter ? 0 : 1);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  struct Case {
    const char* name;
    bool complete;
    int loops;
    float expectedX;
    int expectedCompletions;
  };
  // In the last case completion is asked for, but an endless tween has no end to jump to: x stays
  // at 5 and no completion is reported. The waiting y tween is finite and does jump to its end
  // there.
  const Case cases[] = {
      {"kill leaves the value where it is", false, 1, 5.0f, 0},
      {"complete jumps to the end and calls back", true, 1, 10.0f, 1},
      {"an endless tween is only ended", true, -1, 5.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Transform& t = Box();
    Transform& other = Box();
    int completed = 0;
    Tween::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops).OnComplete([&] { ++completed; });
    Tween::MoveY(t, 3.0f, 1.0f).SetDelay(5);  // not started yet: still counts as the target's
    // A control on a second target, to show that killing by target does not reach beyond that
    // target.
    Tween::MoveX(other, 10.0f, 1.0f).SetEase(Ease::Linear);
    Seconds(0.5);
    // The running x tween and the delayed y tween; the one on the other box is not counted.
    EXPECT_EQ(Tween::CountOf(t), 2);
    EXPECT_EQ(Tween::Kill(t, c.complete), 2);
    EXPECT_NEAR(t.Position().x, c.expectedX, 1e-4f);
    EXPECT_EQ(t.Position().y, c.complete ? 3.0f : 0.0f);  // completing starts a waiting tween first
    EXPECT_EQ(completed, c.expectedCompletions);
    // Asked through the game object this time, where the earlier count went through the transform.
    EXPECT_EQ(Tween::CountOf(t.gameObject()), 0);
    Seconds(1);
    EXPECT_NEAR(t.Position().x, c.expectedX, 1e-4f);  // nothing moves it afterwards
    EXPECT_EQ(completed, c.expectedCompletions);
    EXPECT_EQ(other.Position().x, 10.0f);  // another target's tween ran on
  }
}

TEST_F(TweenTest, KillByHandleAndCallsOnFinishedHandlesAreHarmless) {
  Transform& t = Box();
  int completed = 0;
  Tween tween = Tween::MoveX(t, 4.0f, 1.0f).OnComplete([&] { ++completed; });
  // Completing by handle works at once, without a frame in between: the value jumps to 4 and the
  // callback runs inside this call.
  tween.Complete();
  EXPECT_EQ(t.Position().x, 4.0f);
  EXPECT_EQ(completed, 1);
  tween.Kill(true);
  // The tween is already over, so these setters must not revive it or attach the new callback. If
  // that callback ever ran, the count would become 11 instead of 1.
  tween.SetDelay(3).SetLoops(5).OnComplete([&] { completed += 10; });
  Frames(5);
  EXPECT_EQ(completed, 1);
  // A default-made handle refers to no tween. Its setters still have to return something that can
  // be chained on.
  Tween empty;
  empty.SetEase(Ease::InBack).Kill();
  EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenTest, GameTimeTweensStandStillAtTimeScaleZeroWhileUnscaledOnesRun) {
  Transform& game = Box();
  Transform& ui = Box();
  Tween::MoveX(game, 10.0f, 1.0f).SetEase(Ease::Linear);
  Tween::MoveX(ui, 10.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
  Time::SetTimeScale(0.0);
  Seconds(0.5);
  EXPECT_EQ(game.Position().x, 0.0f);
  EXPECT_NEAR(ui.Position().x, 5.0f, 1e-4f);
  // From here the two clocks differ by a factor of two. In 0.25 s of real frames the game tween
  // covers 0.5 s and reaches 5, while the unscaled one goes from 0.5 s to 0.75 s and reaches 7.5.
  Time::SetTimeScale(2.0);
  Seconds(0.25);  // half a second of game time
  EXPECT_NEAR(game.Position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(ui.Position().x, 7.5f, 1e-4f);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenSilently) {
  GameObject& g = Make("doomed");
  FakeImage& image = Make("image").AddComponent<FakeImage>();
  float fog = 10.0f;
  GameObject& owner = Make("owner");
  int calls = 0;
  Tween move = Tween::Move(g.transform(), {5, 5, 5}, 1.0f).OnComplete([&] { ++calls; });
  Tween fade = Tween::Fade(image, 0.0f, 1.0f).OnComplete([&] { ++calls; });
  // This tween sees only two lambdas over a local variable, so nothing in them tells it when to
  // stop. SetTarget ties its life to the owner object.
  Tween value = Tween::To([&] { return fog; }, [&](float v) { fog = v; }, 0.0f, 1.0f)
                    .SetTarget(owner)
                    .OnComplete([&] { ++calls; });
  Seconds(0.5);
  // Kept to show later that neither the destruction nor the completing KillAll writes to the
  // variable again; a real completion would set it to 0.
  const float fogAtDeath = fog;
  DestroyImmediate(g);
  // Destroys only the component, where the other two calls destroy whole game objects.
  DestroyImmediate(image);
  DestroyImmediate(owner);
  // Checked before any further frame runs: the handles must report the end as soon as the target
  // is gone.
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(value.IsActive());
  Tween::KillAll(true);  // completing a dead target's tween must not touch it either
  Seconds(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(fog, fogAtDeath);
  EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}

TEST_F(TweenTest, FadesFillsAndAnchoredMovesOfUiTargets) {
  FakeImage& image = Make("image").AddComponent<FakeImage>();
  image.anchored = {100, 50};
  Tween::Fade(image, 0.0f, 1.0f).SetEase(Ease::Linear);
  // Ten times as long as the other two, so it is still running when they finish: 1 - 0.05 = 0.95
  // after half a second and 0.9 after one.
  Tween::FillAmount(image, 0.0f, 10.0f).SetEase(Ease::Linear);
  Tween::AnchorPosY(image, 250.0f, 1.0f).SetEase(Ease::Linear);
  Seconds(0.5);
  EXPECT_NEAR(image.alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(image.fill, 0.95f, 1e-4f);
  image.anchored.x = 300;  // one-axis moves leave the other axis to whoever sets it
  Seconds(0.5);
  EXPECT_EQ(image.alpha, 0.0f);
  EXPECT_EQ(image.anchored, Vec2(300, 250));
  EXPECT_EQ(Tween::CountOf(image), 1);  // the fill
  // Kill without an argument does not complete, so the fill stays at 0.9 instead of jumping to 0.
  EXPECT_EQ(Tween::Kill(image), 1);
  EXPECT_NEAR(image.fill, 0.9f, 1e-4f);

  // A fade of no duration takes its value at the next tween update and completes there.
  bool done = false;
  Tween::Fade(image, 0.5f, 0.0f).OnComplete([&] { done = true; });
  Frames(1);
  EXPECT_EQ(image.alpha, 0.5f);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, TweenMadeInACallbackBeginsWithTheNextFrame) {
  Transform& t = Box();
  // Declared outside the callback so that the handle made in there can be examined afterwards.
  Tween second;
  Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    second = Tween::MoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear);
  });
  Seconds(0.5);
  EXPECT_EQ(t.Position().x, 1.0f);
  EXPECT_TRUE(second.IsActive());
  // The second tween was made during the update of frame 30 and must not be advanced in that same
  // frame.
  EXPECT_EQ(second.Elapsed(), 0.0);
  Frames(15);
  // 15 of its 30 frames, so halfway from 1 to 2. Had it also advanced in the frame it was made, it
  // would be at 16/30, about 1.533.
  EXPECT_NEAR(t.Position().x, 1.5f, 1e-4f);
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensOfTheSameTarget) {
  Transform& t = Box();
  Tween other = Tween::MoveZ(t, 9.0f, 5.0f);
  int restarts = 0;
  // A std::function, because the callback has to pass itself on to the next tween. It is captured
  // by reference and therefore has to outlive the tweens that use it.
  std::function<void()> again = [&] {
    // Has to come before the new tween is made, or it would end that one as well.
    Tween::Kill(t);  // includes the one that is completing, and `other`
    if (++restarts < 3) Tween::MoveX(t, t.Position().x + 1.0f, 0.1f).OnComplete(again);
  };
  Tween::MoveX(t, 1.0f, 0.1f).OnComplete(again);
  Seconds(1);
  // The chain runs 0 to 1, 1 to 2 and 2 to 3, with one callback at each end; the third makes no
  // new tween. At 0.1 s each this is over well within the second.
  EXPECT_EQ(restarts, 3);
  // It was to last 5 s, so after one second only the kill in the callback can have ended it.
  EXPECT_FALSE(other.IsActive());
  EXPECT_EQ(t.Position().x, 3.0f);
}

TEST_F(TweenTest, RotationsTakeTheShortWayOrTurnFullyForever) {
  Transform& fast = Box();
  Tween::Rotate(fast, {0, 270, 0}, 1.0f).SetEase(Ease::Linear);
  Seconds(0.5);
  EXPECT_NEAR(fast.EulerAngles().y, 315.0f, 1e-2f);  // -45: the short way to 270 is -90

  Transform& glow = Box();
  int completed = 0;
  // By the short way a turn of 360 degrees would be no movement at all, since start and end are
  // the same orientation. FullTurn makes it go all the way round, at 90 degrees per second here.
  Tween spin = Tween::LocalRotate(glow, {0, 0, 360}, 4.0f, RotateMode::FullTurn)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Restart)
                   .OnComplete([&] { ++completed; });
  Seconds(0.5);  // glow was started half a second after `fast`, in the same frame as it was made
  Seconds(0.5);
  EXPECT_NEAR(glow.LocalEulerAngles().z, 90.0f, 1e-2f);
  Seconds(2);
  EXPECT_NEAR(glow.LocalEulerAngles().z, 270.0f, 1e-2f);
  Seconds(4);
  // 7 s in: one full turn of 4 s and 3 s of the second, which is again 270 degrees and one
  // completed loop.
  EXPECT_NEAR(glow.LocalEulerAngles().z, 270.0f, 1e-2f);  // the next turn, from the start again
  EXPECT_TRUE(spin.IsActive());
  EXPECT_EQ(spin.CompletedLoops(), 1);
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, JumpPeaksAtItsHeightAndLandsExactlyOnTheEndPoint) {
  struct Case {
    const char* name;
    int jumps;
    Ease ease;
  };
  const Case cases[] = {{"one jump", 1, Ease::Linear}, {"two jumps", 2, Ease::Linear}, {"default ease", 1, kDefaultEase}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Transform& arrow = Box({1, 2, 3});
    // The y matches the start height of 2, so the line under the jump is level and a height of 2
    // puts the peak at y 4. The uneven x and z make the exact landing check below meaningful.
    const Vec3 end{7.3f, 2.0f, -4.9f};
    bool landed = false;
    Tween::Jump(arrow, end, 2.0f, c.jumps, 1.2f).SetEase(c.ease).OnComplete([&] { landed = true; });
    float peak = -1e9f;
    // 72 frames are the whole 1.2 s.
    for (int f = 0; f < 72; ++f) {
      Frames(1);
      peak = std::max(peak, arrow.Position().y);
      // Halfway through each jump the arrow stands exactly the height above the line.
      const int halfJump = 72 / (2 * c.jumps);
      // Odd multiples of half a jump are peaks, even ones are landings. One jump has halfJump 36:
      // peak at frame 36, landing at 72. Two jumps have 18: peaks at 18 and 54, landings at 36 and
      // 72.
      const bool midJump = (f + 1) % halfJump == 0 && ((f + 1) / halfJump) % 2 == 1;
      // Another ease shifts the peaks to other frames, so those cases are checked only by the
      // overall peak.
      if (c.ease == Ease::Linear && midJump) {
        EXPECT_NEAR(arrow.Position().y, 4.0f, 1e-4f) << "frame " << f + 1;
      }
    }
    // Looser than the check inside the loop, because with the default ease no frame falls exactly
    // on the peak: out-quad reaches one half at about 0.293 of the time, which is frame 21.09.
    EXPECT_NEAR(peak, 4.0f, 1e-3f);
    EXPECT_TRUE(landed);
    EXPECT_EQ(arrow.Position(), end);
  }
}

TEST_F(TweenTest, JumpBetweenTwoJumpsTouchesTheLine) {
  Transform& t = Box();
  Tween::Jump(t, {4, 0, 0}, 1.0f, 2, 1.0f).SetEase(Ease::Linear);
  Seconds(0.5);
  // Half the time is the end of the first of two jumps: x is halfway to 4 and the height is back
  // to 0.
  ExpectVecNear(t.Position(), {2, 0, 0});
}

TEST_F(TweenTest, PunchesAndShakesEndExactlyWhereTheyStarted) {
  struct Case {
    const char* name;
    std::function<Tween(Transform&)> make;
    bool scale;          // the scale moves (else the local position)
    float minDeviation;  // the largest distance from the start reaches at least this
    float maxDeviation;  // and never passes this
  };
  // The upper bounds are the length of the full punch, or of the shake strength on all three axes,
  // plus a little rounding room: sqrt(3) = 1.7321 for (1,1,1), 0.7071 for (0.5,0.5,0), 0.05 *
  // 1.7321 = 0.0866 for the scale shake. The lower bounds catch an effect that hardly moves.
  const Case cases[] = {
      {"punch scale (1,1,1), 0.2 s, vibrato 10, elasticity 1",
       [](Transform& t) { return Tween::PunchScale(t, {1, 1, 1}, 0.2f, 10, 1.0f); }, true, 1.5f, 1.7321f},
      {"punch scale (0.5,0.5,0), 0.1 s, vibrato 1, elasticity 0",
       [](Transform& t) { return Tween::PunchScale(t, {0.5f, 0.5f, 0}, 0.1f, 1, 0.0f); }, true, 0.6f, 0.7072f},
      {"shake scale 0.5 s, 0.05, vibrato 10, randomness 90",
       [](Transform& t) { return Tween::ShakeScale(t, 0.5f, 0.05f, 10, 90.0f, true); }, true, 0.03f, 0.0867f},
      {"shake position 1 s, 0.1, vibrato 10, randomness 90",
       [](Transform& t) { return Tween::ShakePosition(t, 1.0f, 0.1f, 10, 90.0f, false, true); }, false, 0.06f,
       0.1733f},
      {"punch position with elasticity and the default ease",
       [](Transform& t) { return Tween::PunchPosition(t, {0, 2, 0}, 0.5f, 10, 0.5f); }, false, 1.5f, 2.0001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    GameObject& parent = Make("tower");
    // A parent away from the origin makes local and world positions differ, so an effect that
    // mixed them up would not return to the start.
    parent.transform().SetPosition({4, 0, 4});
    GameObject& g = Make("model", &parent.transform());
    Transform& t = g.transform();
    // Uneven values, so that a return to one or zero instead of to the real start would be
    // noticed.
    const Vec3 startScale{1.3f, 0.7f, 2.1f};
    const Vec3 startPos{0.25f, -1.5f, 3.75f};
    t.SetLocalScale(startScale);
    t.SetLocalPosition(startPos);
    bool done = false;
    c.make(t).OnComplete([&] { done = true; });
    float deviation = 0.0f;
    // The cap of 1.5 s is longer than the longest case, 1 s, and ends the loop even if completion
    // never comes.
    for (int f = 0; f < 90 && !done; ++f) {
      Frames(1);
      const Vec3 d = c.scale ? t.LocalScale() - startScale : t.LocalPosition() - startPos;
      deviation = std::max(deviation, glm::length(d));
      // The other channel is left alone.
      if (c.scale)
        EXPECT_EQ(t.LocalPosition(), startPos);
      else
        EXPECT_EQ(t.LocalScale(), startScale);
    }
    EXPECT_TRUE(done);
    EXPECT_GE(deviation, c.minDeviation);
    EXPECT_LE(deviation, c.maxDeviation);
    EXPECT_EQ(t.LocalScale(), startScale);
    EXPECT_EQ(t.LocalPosition(), startPos);
  }
}

TEST_F(TweenTest, ElasticityIsHowFarAPunchSwingsBackPastTheStart) {
  struct Case {
    float elasticity;
    float lowest;  // the smallest scale reached; the second swing is 0.9 of the punch
  };
  // The punch adds 1 to a scale of 1, and the swing back is 0.9 of it times the elasticity: 0.5
  // gives 1 - 0.45 = 0.55, 1 gives 0.1, and 0 never goes below the start.
  const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f - 0.45f}, {1.0f, 1.0f - 0.9f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elasticity);
    Restart();
    Transform& t = Box();
    Tween::PunchScale(t, {1, 1, 1}, 1.0f, 10, c.elasticity).SetEase(Ease::Linear);
    float lowest = 1.0f;
    float highest = 1.0f;
    for (int f = 0; f < 60; ++f) {
      Frames(1);
      lowest = std::min(lowest, t.LocalScale().x);
      highest = std::max(highest, t.LocalScale().x);
    }
    EXPECT_NEAR(lowest, c.lowest, 0.01f);
    EXPECT_NEAR(highest, 2.0f, 0.03f);  // the first swing is the whole punch (frames fall near its peak)
    EXPECT_EQ(t.LocalScale(), kVecOne);
  }
}

TEST_F(TweenTest, CompletingAShakeEarlyPutsItBackAtTheStart) {
  Transform& t = Box({1, 1, 1});
  Tween shake = Tween::ShakePosition(t, 2.0f, 0.5f);
  Seconds(0.3);
  // Without this, a shake that never moved the box would pass the final check too.
  EXPECT_NE(t.LocalPosition(), Vec3(1, 1, 1));
  shake.Complete();
  EXPECT_EQ(t.LocalPosition(), Vec3(1, 1, 1));
}

TEST_F(TweenTest, ShakesRepeatWithTheSeedAndLeaveTheGameRandomAlone) {
  auto run = [&] {
    Restart();
    Transform& t = Box();
    // Seeded after the restart and before the shake is made, so both runs begin from the same
    // random state.
    Random::Seed(42);
    Tween::ShakePosition(t, 1.0f, 1.0f);
    Seconds(0.3);
    const float next = Random::Value();
    // Returns values, not the transform, because the next run restarts the runtime.
    return std::make_pair(t.Position(), next);
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first.first, second.first);
  // The same seed with no shake in between must give the same next number. That shows that neither
  // making nor running the shake drew from the game's sequence.
  Random::Seed(42);
  EXPECT_EQ(first.second, Random::Value());
}

TEST_F(TweenTest, EachMoveAndScaleWritesItsOwnVectorAndAxis) {
  // The target sits under a moved parent, so world and local values differ; every
  // tween runs half way (linear), then to its end. What it does not drive stays as it was.
  struct Case {
    const char* what;
    Tween (*make)(Transform&);
    // A plain function pointer, so that the checks below can tell by comparison which vector a row
    // is about.
    Vec3 (*read)(const Transform&);
    Vec3 half, end;
  };
  const auto world = [](const Transform& t) { return t.Position(); };
  const auto local = [](const Transform& t) { return t.LocalPosition(); };
  const auto scale = [](const Transform& t) { return t.LocalScale(); };
  // The rows start from world (1, 2, 3), local (1, 0, -1) and scale 1, and half is the midpoint:
  // MoveX gives (1 + 11) / 2 = 6, LocalMoveX (1 + 4) / 2 = 2.5. Mixing up the spaces would show:
  // LocalMoveY from the world y of 2 would read 4 at half time instead of 3.
  const Case cases[] = {
      {"Move", [](Transform& t) { return Tween::Move(t, {11, 12, 13}, 1.0f); }, world, {6, 7, 8}, {11, 12, 13}},
      {"MoveX", [](Transform& t) { return Tween::MoveX(t, 11, 1.0f); }, world, {6, 2, 3}, {11, 2, 3}},
      {"MoveY", [](Transform& t) { return Tween::MoveY(t, 12, 1.0f); }, world, {1, 7, 3}, {1, 12, 3}},
      {"MoveZ", [](Transform& t) { return Tween::MoveZ(t, 13, 1.0f); }, world, {1, 2, 8}, {1, 2, 13}},
      {"LocalMove", [](Transform& t) { return Tween::LocalMove(t, {4, 6, 8}, 1.0f); }, local, {2.5f, 3, 3.5f},
       {4, 6, 8}},
      {"LocalMoveX", [](Transform& t) { return Tween::LocalMoveX(t, 4, 1.0f); }, local, {2.5f, 0, -1}, {4, 0, -1}},
      {"LocalMoveY", [](Transform& t) { return Tween::LocalMoveY(t, 6, 1.0f); }, local, {1, 3, -1}, {1, 6, -1}},
      {"LocalMoveZ", [](Transform& t) { return Tween::LocalMoveZ(t, 8, 1.0f); }, local, {1, 0, 3.5f}, {1, 0, 8}},
      {"Scale", [](Transform& t) { return Tween::Scale(t, {3, 5, 7}, 1.0f); }, scale, {2, 3, 4}, {3, 5, 7}},
      {"Scale uniform", [](Transform& t) { return Tween::Scale(t, 0.0f, 1.0f); }, scale, {0.5f, 0.5f, 0.5f},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& parent = Make("parent");
    parent.transform().SetPosition({0, 2, 4});
    GameObject& child = Make("child");
    child.transform().SetParent(&parent.transform());
    child.transform().SetLocalPosition({1, 0, -1});  // world (1, 2, 3)
    Transform& t = child.transform();
    // Taken before the tween is made, as the reference for what it must leave alone.
    const Vec3 position = t.Position(), localPosition = t.LocalPosition(), localScale = t.LocalScale();
    c.make(t).SetEase(Ease::Linear);
    Seconds(0.5);
    ExpectVecNear(c.read(t), c.half);
    Seconds(0.5);
    ExpectVecNear(c.read(t), c.end);
    if (c.read != scale) ExpectVecNear(t.LocalScale(), localScale);
    if (c.read == scale) {
      ExpectVecNear(t.Position(), position);
      ExpectVecNear(t.LocalPosition(), localPosition);
    }
    DestroyImmediate(parent);
  }
}

TEST_F(TweenTest, AxisMovesOfOneTargetCombineAndSnappingMovesInWholeUnits) {
  Transform& t = Box({1, 2, 3});
  Tween::MoveX(t, 11, 1.0f).SetEase(Ease::Linear);
  Tween::MoveY(t, 22, 2.0f).SetEase(Ease::Linear);
  Seconds(1);
  // x has arrived and y is halfway from 2 to 22. Each tween writes only its own axis, so neither
  // undoes the other, and x stays at 11 while y runs on.
  ExpectVecNear(t.Position(), {11, 12, 3});
  Seconds(1);
  ExpectVecNear(t.Position(), {11, 22, 3});

  Transform& s = Box({0, 0, 0});
  // The last argument turns snapping on. The unsnapped x grows by 1/6 per frame and would be 3.33
  // at frame 20, so the loop below fails if any frame writes an unrounded value.
  Tween::MoveX(s, 10, 1.0f, true).SetEase(Ease::Linear);
  Tween::LocalMoveZ(s, 3, 1.0f, true).SetEase(Ease::Linear);
  for (int i = 0; i < kFramesPerSecond; ++i) {
    Frames(1);
    EXPECT_EQ(s.Position().x, std::round(s.Position().x));
    EXPECT_EQ(s.Position().z, std::round(s.Position().z));
  }
  EXPECT_EQ(s.Position(), Vec3(10, 0, 3));
}
