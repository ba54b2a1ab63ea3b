// Key, button and touch state per frame, from feeders and from queued input.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "runtime_fixture.h"

using namespace engine;

// These tests put raw input into the InputSystem and check what game code then reads back. Queue
// calls take a delay in frames, where 0 means the next frame stepped, and wait for Frames to run
// it; Feed calls act at once. Most tests sample from a handler in Phase::Tweens, which yields one
// record per frame, so the expected lists pin both the value and the exact frame of every change.
class InputStateTest : public testsupport::RuntimeTest {
 protected:
  InputSystem& In() { return InputSystem::Get(); }
};

TEST_F(InputStateTest, QueuedKeyIsDownForOneFrameAndHeldUntilReleased) {
  // The defaulted comparison lets whole vectors be compared, so a missing or extra sample fails as
  // surely as a wrong flag.
  struct Seen {
    bool down, held, up;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // Read in Update-like code: after the input phase of each frame.
  Rt().AddPhaseHandler(Phase::Tweens, [&] {
    seen.push_back({Input::GetKeyDown(Key::F1), Input::GetKey(Key::F1), Input::GetKeyUp(Key::F1)});
  });
  In().QueueKey(Key::F1, true);
  // The delay of 2 puts the release in the third frame. The key is held in frames one and two, and
  // in the third up is true while held is already false.
  In().QueueKey(Key::F1, false, 2);
  Frames(5);
  const std::vector<Seen> expected = {
      {true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}, {false, false, false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(InputStateTest, TapOfAKeyAndOfTheSecondaryMouseButton) {
  int f1Downs = 0, rightDowns = 0, leftDowns = 0;
  Rt().AddPhaseHandler(Phase::Tweens, [&] {
    // Adding the bool counts the frames in which it was true, so a down that lasted two frames
    // would give 2.
    f1Downs += Input::GetKeyDown(Key::F1);
    rightDowns += Input::GetMouseButtonDown(1);
    leftDowns += Input::GetMouseButtonDown(0);
  });
  In().QueueKeyTap(Key::F1);
  In().QueueMouseButton(MouseButton::Right, true, 1);
  // Pressed in the second frame and released in the fifth, the button is held over several
  // samples, yet its down may count only once.
  In().QueueMouseButton(MouseButton::Right, false, 4);
  Frames(8);
  EXPECT_EQ(f1Downs, 1);
  EXPECT_EQ(rightDowns, 1);
  EXPECT_EQ(leftDowns, 0);
  EXPECT_FALSE(Input::GetKey(Key::F1));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(7)) << "an unknown button reads false";
}

TEST_F(InputStateTest, FeedersRunEveryFrameBeforeTheGameReads) {
  // The window's feeder: the platform reports a press on the third frame only.
  int frame = 0;
  In().AddFeeder([&](InputSystem& in) {
    ++frame;
    if (frame == 3) in.FeedKey(Key::Space, true);
    // Space is already held, so this second press must not start another down; downFrames would
    // otherwise read {3, 4}.
    if (frame == 4) in.FeedKey(Key::Space, true);  // key repeat from the platform
    if (frame == 5) in.FeedKey(Key::Space, false);
  });
  std::vector<int> downFrames, upFrames;
  Rt().AddPhaseHandler(Phase::Tweens, [&] {
    if (Input::GetKeyDown(Key::Space)) downFrames.push_back(frame);
    if (Input::GetKeyUp(Key::Space)) upFrames.push_back(frame);
  });
  Frames(6);
  EXPECT_EQ(downFrames, std::vector<int>{3});
  EXPECT_EQ(upFrames, std::vector<int>{5});
}

TEST_F(InputStateTest, FeedFromAnInputHandlerAddedBeforeTheInputSystemCounts) {
  // A window that feeds from its own Input-phase handler, registered before anything created
  // the input system: its press still belongs to the frame it was fed in.
  std::vector<int64_t> downs;
  Rt().AddPhaseHandler(Phase::Input, [&] {
    // This Get is the first in the test, so the system comes into being inside a running input
    // phase. The press must neither be wiped by the system's own input step nor put off to frame
    // 3.
    if (Time::FrameCount() == 2) InputSystem::Get().FeedKey(Key::W, true);
  });
  Rt().AddPhaseHandler(Phase::Tweens, [&] {
    if (Input::GetKeyDown(Key::W)) downs.push_back(Time::FrameCount());
  });
  Frames(4);
  EXPECT_EQ(downs, std::vector<int64_t>{2});
  EXPECT_TRUE(Input::GetKey(Key::W));
}

TEST_F(InputStateTest, TouchesGoThroughTheirPhases) {
  In().QueuePointerDown({100, 100}, 4);
  In().QueuePointerMove({130, 90}, 4, 1);
  // Nothing is queued for the third frame, which is what makes the touch Stationary there before
  // it ends in the fourth.
  In().QueuePointerUp(4, 3);
  std::vector<TouchPhase> phases;
  std::vector<Vec2> deltas;
  Rt().AddPhaseHandler(Phase::Tweens, [&] {
    // An ended touch still counts during its last frame, so six frames give four samples.
    if (Input::TouchCount() == 1) {
      phases.push_back(Input::GetTouch(0).phase);
      deltas.push_back(Input::GetTouch(0).deltaPosition);
    }
  });
  Frames(6);
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                                             TouchPhase::Ended}));
  // The delta is the change since the previous frame: (130 - 100, 90 - 100).
  EXPECT_EQ(deltas[1], Vec2(30, -10));
  EXPECT_EQ(deltas[2], Vec2(0, 0));
  EXPECT_EQ(Input::TouchCount(), 0u);
  EXPECT_FALSE(In().PointerHeld(4));
}

TEST_F(InputStateTest, PointerListenersSeeEventsInPriorityOrderAndShareClaims) {
  std::vector<std::string> trace;
  // The listener with the higher number is added first, so the expected trace can only come from
  // ordering by number, not by registration.
  In().AddPointerListener(10, [&](const PointerEvent& e) {
    trace.push_back(std::string("late:") + (e.claimed ? "claimed" : "free"));
    return false;
  });
  const int claimer = In().AddPointerListener(0, [&](const PointerEvent& e) {
    trace.push_back("early");
    // Only the Down is claimed. The claim belongs to that one event, so the later listener sees
    // the Up of the same tap as free.
    return e.type == PointerEvent::Type::Down;
  });
  // A tap delivers its Down and Up within one frame, and each goes to both listeners, giving four
  // entries.
  In().QueueTap({10, 10});
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"early", "late:claimed", "early", "late:free"}));

  trace.clear();
  In().RemovePointerListener(claimer);
  In().QueueTap({10, 10});
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"late:free", "late:free"}));
}

TEST_F(InputStateTest, MousePressAndMovesBecomePointerEvents) {
  std::vector<std::pair<PointerEvent::Type, Vec2>> events;
  In().AddPointerListener(0, [&](const PointerEvent& e) {
    EXPECT_EQ(e.pointerId, kMousePointerId);
    events.emplace_back(e.type, e.position);
    return false;
  });
  // The position is still remembered: the press that follows carries no position of its own and is
  // reported at {5, 5}.
  In().FeedMousePosition({5, 5});  // moving with no button held is not a pointer event
  In().FeedMouseButton(MouseButton::Left, true);
  In().FeedMousePosition({8, 9});
  In().FeedMouseButton(MouseButton::Right, true);  // only the primary button is a pointer
  In().FeedMouseButton(MouseButton::Left, false);
  using T = PointerEvent::Type;
  EXPECT_EQ(events, (std::vector<std::pair<T, Vec2>>{{T::Down, {5, 5}}, {T::Move, {8, 9}}, {T::Up, {8, 9}}}));
}

TEST_F(InputStateTest, GamepadButtonsAndAFocusLossAreDownForOneFrame) {
  struct Seen {
    bool startDown, startHeld, southDown, focusLost;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  Rt().AddPhaseHandler(Phase::Tweens, [&] {
    seen.push_back({In().GamepadDown(GamepadButton::Start), In().GamepadHeld(GamepadButton::Start),
                    In().GamepadDown(GamepadButton::South), In().FocusLost()});
  });
  // The tap is over by the second frame, so held is true only in the frame where down is.
  In().QueueGamepadTap(GamepadButton::Start);
  In().QueueFocusLost(1);
  Frames(3);
  const std::vector<Seen> expected = {{true, true, false, false}, {false, false, false, true}, {false, false, false, false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(InputStateTest, TheStickReportsHowFarItIsPushedPastItsDeadZone) {
  struct Case {
    float deadZone;
    Vec2 stick;
    Vec2 reported;
  };
  const Case cases[] = {
      {0.2f, {0.1f, 0.1f}, {0.0f, 0.0f}},   // resting drift
      {0.2f, {0.3f, 0.0f}, {0.3f, 0.0f}},   // past it: as far as it is pushed
      {0.2f, {0.0f, -0.9f}, {0.0f, -0.9f}},
      {0.2f, {3.0f, 4.0f}, {0.6f, 0.8f}},   // longer than 1 is cut to 1
      {0.5f, {0.3f, 0.3f}, {0.0f, 0.0f}},
      {0.0f, {0.05f, 0.0f}, {0.05f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deadZone << " (" << c.stick.x << ", " << c.stick.y << ")");
    // The dead zone is set before the frame runs, so each case is read under its own and not the
    // previous one.
    In().SetGamepadDeadZone(c.deadZone);
    In().QueueGamepadStick(c.stick);
    Frames(1);
    EXPECT_NEAR(In().GamepadLeftStick().x, c.reported.x, 1e-6f);
    EXPECT_NEAR(In().GamepadLeftStick().y, c.reported.y, 1e-6f);
  }
}
