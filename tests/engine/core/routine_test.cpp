// Routine ownership: what ends a routine, and that it never resumes afterwards.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

// Checks when coroutines owned by a component run, wait and end. The component here offers small
// routines that leave their progress in a shared counter; the tests start them with
// StartCoroutine, move time on with Frames or RunFor, and compare the counter and the
// RoutineHandle with what should have happened. Starting runs a routine to its first wait at once,
// so the counts include that step before any frame has passed. The last test uses a component of
// its own to run many routines side by side.
class Ticker : public Component {
 public:
  int ticks = 0;
  bool cleanedUp = false;
  Routine Tick() {
    // The loop below never ends, so this destructor can run only when the coroutine's frame is
    // destroyed. It writes into the component, which must therefore still exist at that moment.
    struct Guard {
      bool* flag;
      ~Guard() { *flag = true; }
    } guard{&cleanedUp};
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  Routine StopsItself() {
    ++ticks;
    StopAllCoroutines();
    ++ticks;  // the rest of this step still runs...
    co_await NextFrame();
    ++ticks;  // ...but it never resumes
  }
  Routine Inner() {
    co_await WaitForSeconds(0.1);
    ++ticks;
    co_await WaitForSeconds(0.1);
    ++ticks;
  }
  // The 100 keeps the two levels apart in one counter: 1 means the inner routine is halfway, 102
  // means its two ticks and then the outer step were done.
  Routine Outer() {
    co_await Inner();
    ticks += 100;
  }
  // The wait comes first so that the exception is thrown on a resume within a frame and not inside
  // StartCoroutine.
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};

}  // namespace

class RoutineTest : public testsupport::RuntimeTest {};

TEST_F(RoutineTest, WhatEndsARoutine) {
  struct Case {
    const char* name;
    std::function<void(GameObject&, Ticker&, RoutineHandle&)> end;
  };
  const Case cases[] = {
      {"stop by handle", [](GameObject&, Ticker& t, RoutineHandle& h) { t.StopCoroutine(h); }},
      {"stop all", [](GameObject&, Ticker& t, RoutineHandle&) { t.StopAllCoroutines(); }},
      {"object deactivated", [](GameObject& g, Ticker&, RoutineHandle&) { g.SetActive(false); }},
      {"parent deactivated",
       [](GameObject& g, Ticker&, RoutineHandle&) { g.transform().Parent()->gameObject().SetActive(false); }},
      {"object destroyed at once", [](GameObject& g, Ticker&, RoutineHandle&) { DestroyImmediate(g); }},
      {"component destroyed", [](GameObject&, Ticker& t, RoutineHandle&) { DestroyImmediate(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parent exists for the case that switches off an ancestor instead of the object itself.
    GameObject& parent = Make("parent");
    GameObject& go = Make("ticker", &parent.transform());
    Ticker& t = go.AddComponent<Ticker>();
    RoutineHandle h = t.StartCoroutine(t.Tick());
    EXPECT_EQ(t.ticks, 1) << "starting runs to the first wait at once";
    Frames(3);
    EXPECT_EQ(t.ticks, 4);
    // Two of the cases destroy the component, which leaves the reference t dangling; this handle
    // tells whether t may still be used.
    Handle<Ticker> alive(&t);
    c.end(go, t, h);
    EXPECT_FALSE(h.IsRunning());
    if (alive) {
      EXPECT_TRUE(t.cleanedUp) << "the routine's frame is destroyed when it ends";
      // Either object may have been switched off by the case, so both are activated before
      // checking that nothing resumes.
      go.SetActive(true);
      parent.SetActive(true);
      Frames(3);
      EXPECT_EQ(t.ticks, 4) << "a stopped routine never resumes, not even after reactivation";
    } else {
      Frames(3);
    }
    DestroyImmediate(parent);
  }
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutinesRunning) {
  Ticker& t = Make("ticker").AddComponent<Ticker>();
  t.StartCoroutine(t.Tick());
  t.SetEnabled(false);
  Frames(2);
  // One tick on starting and one for each of the two frames.
  EXPECT_EQ(t.ticks, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
  GameObject& go = Make("sleeper");
  Ticker& t = go.AddComponent<Ticker>();
  go.SetActive(false);
  RoutineHandle h = t.StartCoroutine(t.Tick());
  EXPECT_FALSE(h.IsRunning());
  // Not even the part before the first wait has run.
  EXPECT_EQ(t.ticks, 0);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfFinishesItsStepAndNeverResumes) {
  Ticker& t = Make("ticker").AddComponent<Ticker>();
  t.StartCoroutine(t.StopsItself());
  EXPECT_EQ(t.ticks, 2);
  Frames(3);
  EXPECT_EQ(t.ticks, 2);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
  Ticker& t = Make("ticker").AddComponent<Ticker>();
  RoutineHandle h = t.StartCoroutine(t.Outer());
  // At 0.15 s the first inner wait of 0.1 s is over and the second is not; the further 0.1 s below
  // passes the end of both.
  Rt().RunFor(0.15);
  EXPECT_EQ(t.ticks, 1);
  Rt().RunFor(0.1);
  EXPECT_EQ(t.ticks, 102);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, StoppingTheOuterRoutineEndsTheNestedOne) {
  Ticker& t = Make("ticker").AddComponent<Ticker>();
  RoutineHandle h = t.StartCoroutine(t.Outer());
  // Stops within the first inner wait, before any tick; the 0.5 s that follow would be long enough
  // for both waits if the inner routine had survived.
  Rt().RunFor(0.05);
  t.StopCoroutine(h);
  Rt().RunFor(0.5);
  EXPECT_EQ(t.ticks, 0);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  testsupport::LogCapture log;
  Ticker& t = Make("ticker").AddComponent<Ticker>();
  RoutineHandle h = t.StartCoroutine(t.Throws());
  // The first frame resumes the routine into its throw; the second shows that it is not resumed
  // and logged again.
  Frames(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(log.Count("boom"), 1);
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZeroWhileUnscaledOnesRun) {
  Ticker& t = Make("ticker").AddComponent<Ticker>();
  bool game = false, unscaled = false;
  // The lambdas are named because a coroutine reaches captures through the closure object, which
  // must still exist when it resumes; a temporary would be gone after the first wait.
  auto waitGame = [&]() -> Routine {
    co_await WaitForSeconds(0.5);
    game = true;
  };
  auto waitUnscaled = [&]() -> Routine {
    co_await WaitForSecondsUnscaled(0.5);
    unscaled = true;
  };
  t.StartCoroutine(waitGame());
  t.StartCoroutine(waitUnscaled());
  Rt().SetTimeScale(0);
  Frames(60);
  EXPECT_FALSE(game);
  EXPECT_TRUE(unscaled);
  Rt().SetTimeScale(1);
  // No game time passed while the scale was zero, so the whole half second has to run now.
  Frames(31);
  EXPECT_TRUE(game);
}

TEST_F(RoutineTest, RoutinesStartedWhereOthersEndedKeepTheirOwnState) {
  // Waves of routines of two sizes, ending at different frames, each wave started as the last
  // one's ended: every routine works on its own locals from its first step to its last.
  struct Worker : Component {
    std::vector<int> results;
    // Adds the seed once at the start and once per frame: seed 2 over 3 frames gives 2 * 4 = 8.
    Routine Small(int seed, int frames) {
      int sum = seed;
      for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        sum += seed;
      }
      results.push_back(sum);
    }
    // The array makes this coroutine's frame much larger than Small's. Each element rises by one
    // per frame and the sum takes that off again, so the result is the seed unless something else
    // wrote into the array.
    Routine Large(int seed, int frames) {
      int values[64];
      for (int& v : values) v = seed;
      for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        for (int& v : values) v += 1;
      }
      int sum = 0;
      for (int v : values) sum += v - frames;
      results.push_back(sum / 64);
    }
  };
  Worker& w = Make("worker").AddComponent<Worker>();
  for (int wave = 0; wave < 3; ++wave) {
    SCOPED_TRACE(wave);
    w.results.clear();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) {
      // Seeds differ between waves, so a value left over from an earlier one would show. In wave
      // 1, i = 6 gives seed 1006 and 2 frames, for an expected 3018.
      const int seed = wave * 1000 + i;
      const int frames = 1 + i % 5;
      if (i % 2 == 0) {
        w.StartCoroutine(w.Small(seed, frames));
        expected.push_back(seed * (frames + 1));
      } else {
        w.StartCoroutine(w.Large(seed, frames));
        expected.push_back(seed);
      }
    }
    // The longest routines wait 5 frames, so 6 finish them all.
    Frames(6);
    // Routines finish in order of their frame counts, not of their start, so both lists are sorted
    // before comparing.
    std::sort(w.results.begin(), w.results.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(w.results, expected);
    EXPECT_EQ(w.RunningCoroutineCount(), 0u);
  }
}
