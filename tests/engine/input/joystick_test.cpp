// The floating joystick's axes from a drag, from keys and the gamepad, and after release; and
// its place behind the UI.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {
// The tests send drags, keys and gamepad values through the InputSystem, step frames and compare
// the joystick's two axes. A drag gives its offset from the press divided by the radius, cut to
// length 1, with up and right positive. A drag wins over keys, and keys win over the gamepad. The
// second fixture adds a button on a canvas to check that a press on the UI never starts a drag.
constexpr float kRadius = 100.0f;
// One over the square root of two: each axis when two perpendicular keys make (1, 1) and it is cut
// to length 1.
constexpr float kDiagonal = 0.70710678f;
}  // namespace

class JoystickTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Screen::SetSize(540, 960);
    stick = &Make("Joystick").AddComponent<Joystick>();
    // A fixed radius keeps the expected axes independent of the screen size; at 100, a 50 pixel
    // drag reads 0.5.
    stick->SetRadius(kRadius);
  }
  void TearDown() override {
    // The screen size is shared by the whole program, so it is put back for the tests that run
    // afterwards.
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    RuntimeTest::TearDown();
  }
  InputSystem& In() { return InputSystem::Get(); }
  void ExpectAxes(float h, float v) {
    EXPECT_NEAR(stick->Horizontal(), h, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), v, 1e-5f);
  }
  Joystick* stick = nullptr;
};

TEST_F(JoystickTest, DragTiltsTheStickFromWhereThePressLanded) {
  struct Case {
    const char* name;
    Vec2 offset;  // from the press, pixels
    float h, v;
  };
  const Case cases[] = {
      {"no movement", {0, 0}, 0, 0},
      {"half right", {50, 0}, 0.5f, 0},
      {"full up", {0, 100}, 0, 1},
      {"down and left", {-30, -40}, -0.3f, -0.4f},
      {"past the rim: clamped to length 1", {300, 400}, 0.6f, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 press{200, 300};
    In().QueuePointerDown(press);
    // The move comes one frame after the press, so the stick has its origin before the offset is
    // measured.
    In().QueuePointerMove(press + c.offset, kMousePointerId, 1);
    Frames(2);
    EXPECT_TRUE(stick->Dragging());
    EXPECT_EQ(stick->Origin(), press);
    ExpectAxes(c.h, c.v);
    // The handle is held to the rim as well: the (300, 400) drag is 500 pixels long, but the
    // handle may be at most 100 away. The slack covers rounding.
    EXPECT_LE(glm::length(stick->HandlePosition() - press), kRadius + 1e-3f);
    In().QueuePointerUp();
    Frames(1);
    EXPECT_FALSE(stick->Dragging());
    ExpectAxes(0, 0);
  }
}

TEST_F(JoystickTest, DefaultRadiusFollowsTheScreen) {
  // Zero selects the default radius, 0.12 of the screen's width: 64.8 pixels here and 129.6 after
  // the resize, so it is not kept from the first reading.
  stick->SetRadius(0);
  EXPECT_FLOAT_EQ(stick->Radius(), 0.12f * 540.0f);
  Screen::SetSize(1080, 1920);
  EXPECT_FLOAT_EQ(stick->Radius(), 0.12f * 1080.0f);
}

TEST_F(JoystickTest, KeysFeedTheSameAxes) {
  struct Case {
    std::vector<Key> keys;
    float h, v;
  };
  const Case cases[] = {
      {{Key::W}, 0, 1},
      {{Key::S}, 0, -1},
      {{Key::A}, -1, 0},
      {{Key::D}, 1, 0},
      {{Key::UpArrow}, 0, 1},
      {{Key::LeftArrow}, -1, 0},
      {{Key::W, Key::D}, kDiagonal, kDiagonal},
      {{Key::DownArrow, Key::A}, -kDiagonal, -kDiagonal},
      {{Key::A, Key::D}, 0, 0},                 // opposite keys cancel
      {{Key::W, Key::UpArrow}, 0, 1},           // two keys of one direction count once
      {{Key::W, Key::S, Key::RightArrow}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, expecting " << c.h << ", " << c.v);
    for (Key k : c.keys) In().QueueKey(k, true);
    Frames(1);
    ExpectAxes(c.h, c.v);
    // The keys go up again because one stick serves all cases, and a key left down would add to
    // the next one.
    for (Key k : c.keys) In().QueueKey(k, false);
    Frames(1);
    ExpectAxes(0, 0);
  }
}

TEST_F(JoystickTest, GamepadStickWithDeadZone) {
  struct Case {
    Vec2 stick;
    float h, v;
  };
  const Case cases[] = {
      {{0.1f, 0.1f}, 0, 0},  // resting drift inside the dead zone
      {{0.5f, 0}, 0.5f, 0},
      {{0, -1}, 0, -1},
      {{2, 0}, 1, 0},  // the platform's value is clamped to length 1
  };
  for (const Case& c : cases) {
    In().QueueGamepadStick(c.stick);
    Frames(1);
    ExpectAxes(c.h, c.v);
  }
  // The gamepad is still pushed fully right from the last case. Reading -1 shows the key replaces
  // it; a sum would read 0.
  In().QueueKey(Key::A, true);  // keys win over the stick
  Frames(1);
  ExpectAxes(-1, 0);
}

TEST_F(JoystickTest, DragWinsOverKeysAndKeysReturnAfterIt) {
  // W stays down throughout. During the drag it must not leak into the vertical axis, and after
  // the release it takes over without a new press.
  In().QueueKey(Key::W, true);
  In().QueuePointerDown({100, 100}, 0);
  In().QueuePointerMove({150, 100}, 0, 1);
  Frames(2);
  ExpectAxes(0.5f, 0);
  In().QueuePointerUp(0);
  Frames(1);
  ExpectAxes(0, 1);
}

TEST_F(JoystickTest, ReleaseReturnsToNeutralAndIgnoresTheRestOfThatDrag) {
  In().QueuePointerDown({100, 100});
  In().QueuePointerMove({100, 160}, kMousePointerId, 1);
  Frames(2);
  ExpectAxes(0, 0.6f);

  stick->Release();  // what the game does when the character is deactivated
  ExpectAxes(0, 0);
  EXPECT_FALSE(stick->Dragging());
  // Measured from the old press this would be a full tilt up, so zero shows the finger stays
  // ignored until it lifts.
  In().QueuePointerMove({100, 200});  // the same finger keeps moving
  Frames(1);
  ExpectAxes(0, 0);
  In().QueuePointerUp();
  In().QueuePointerDown({300, 300}, kMousePointerId, 1);  // a new press drags again
  In().QueuePointerMove({300, 250}, kMousePointerId, 2);
  Frames(3);
  ExpectAxes(0, -0.5f);
}

TEST_F(JoystickTest, OnlyTheFingerThatStartedTheDragSteers) {
  In().QueuePointerDown({100, 100}, 0);
  In().QueuePointerDown({400, 400}, 1);
  // If this finger steered, its 50 pixels would read 0.5.
  In().QueuePointerMove({450, 400}, 1, 1);  // the second finger
  Frames(2);
  ExpectAxes(0, 0);
  EXPECT_EQ(stick->Origin(), Vec2(100, 100));
  In().QueuePointerUp(1);
  Frames(1);
  EXPECT_TRUE(stick->Dragging()) << "the second finger's release leaves the drag alone";
}

TEST_F(JoystickTest, DisabledOrHiddenStickReadsZeroAndIgnoresPresses) {
  // D stays held to the end, so each zero below comes from the stick's own state and not from a
  // lack of input.
  In().QueueKey(Key::D, true);
  Frames(1);
  ExpectAxes(1, 0);

  stick->Disable();
  ExpectAxes(0, 0);
  In().QueuePointerDown({100, 100});
  Frames(1);
  EXPECT_FALSE(stick->Dragging());
  In().QueuePointerUp();
  Frames(1);

  // Enabled on an inactive object (the joystick before the character lands): still nothing.
  stick->gameObject().SetActive(false);
  stick->Enable();
  ExpectAxes(0, 0);
  stick->gameObject().SetActive(true);
  // No frame has run since the object became active, so the axes answer from the held key at once.
  ExpectAxes(1, 0);
}

TEST_F(JoystickTest, DisablingMidDragEndsTheDrag) {
  In().QueuePointerDown({100, 100});
  In().QueuePointerMove({100, 150}, kMousePointerId, 1);
  Frames(2);
  stick->Release();
  stick->Disable();
  stick->Enable();
  // The finger is still down through all four calls, and none of them may let the old drag resume.
  stick->Release();  // the order the character uses on deactivation and activation
  ExpectAxes(0, 0);
  In().QueuePointerMove({100, 200});
  Frames(1);
  ExpectAxes(0, 0);
}

class JoystickBehindUiTest : public JoystickTest {
 protected:
  void SetUp() override {
    JoystickTest::SetUp();
    Canvas& canvas = Make("Canvas").AddComponent<Canvas>();
    GameObject& go = Make("buy", &canvas.transform());
    go.AddComponent<RectTransform>().SetSizeDelta({200, 200});  // 100 × 100 px at the centre
    go.AddComponent<Image>();
    button = &go.AddComponent<Button>();
    // Clicks are counted so a case can tell a button that worked from one that merely blocked the
    // stick.
    button->OnClick.Subscribe(this, [this] { ++clicks; });
  }
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(JoystickBehindUiTest, PressOnAUiElementDoesNotMoveTheStick) {
  struct Case {
    const char* name;
    bool interactable;
    Vec2 press;
    bool drags;
    int clicks;
  };
  const Case cases[] = {
      {"on the button", true, {270, 480}, false, 1},
      {"on a greyed button", false, {270, 480}, false, 0},
      {"beside the button", true, {270, 600}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    button->SetInteractable(c.interactable);
    In().QueuePointerDown(c.press);
    // Sixty pixels right is 0.6 of the radius. From the centre it also leaves the button, whose
    // right edge is at 270 + 50 = 320, and even then no drag may begin.
    In().QueuePointerMove(c.press + Vec2(60, 0), kMousePointerId, 1);
    Frames(2);
    EXPECT_EQ(stick->Dragging(), c.drags);
    ExpectAxes(c.drags ? 0.6f : 0.0f, 0);
    // The pointer returns to where it pressed before it lifts, so that the release lands on the
    // button and can count as a click.
    In().QueuePointerMove(c.press);
    In().QueuePointerUp();
    Frames(1);
    EXPECT_EQ(clicks, c.clicks);
  }
}
