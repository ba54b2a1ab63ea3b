// The joystick steering the character, and what each activation resets.

#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "player_fixture.h"

namespace playertest {
namespace {

using engine::Key;

// Drives a character through queued key and pointer events and checks the result at each stage:
// the axes recorded by the movement component, the controller's move vector, the motor's velocity
// and the animator's "Speed". SetUp starts it with its feet on the floor and shows the joystick by
// hand, so tests need not wait for a landing. From there the tests steer it, lift it into the air,
// or switch it off and on again.
class PlayerMovingTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeFloor();
    c = MakeCharacter();
    DropIn(c, {0.0f, 0.0f, 0.0f});
    c.joystick->gameObject().SetActive(true);  // as after a landing
    Frames(10);
  }
  engine::InputSystem& In() { return engine::InputSystem::Get(); }
  float SpeedParameter() const { return c.animator->GetFloat("Speed"); }

  CharacterParts c;
};

TEST_F(PlayerMovingTest, TheStickAxesAreWorldAxes) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    float right, forward;
    Vec3 move;
  };
  // Two keys together still give a stick of length 1: 0.7071 on each axis, since 0.5 + 0.5 = 1.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {"right", {Key::D}, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f}},
      {"up the screen", {Key::W}, 0.0f, 1.0f, {0.0f, 0.0f, 1.0f}},
      {"down and left", {Key::S, Key::A}, -d, -d, {-d, 0.0f, -d}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The character turned away first: the axes do not follow its facing.
    c.motor->SetRotation(engine::Euler(0.0f, 135.0f, 0.0f));
    for (Key key : k.keys) In().QueueKey(key, true);
    Frames(1);
    EXPECT_NEAR(c.moving->Inputs().moveAxisRight, k.right, 1e-5f);
    EXPECT_NEAR(c.moving->Inputs().moveAxisForward, k.forward, 1e-5f);
    const Vec3 move = c.controller->MoveInputVector();
    EXPECT_NEAR(move.x, k.move.x, 1e-5f);
    EXPECT_NEAR(move.z, k.move.z, 1e-5f);
    const Vec3 before = c.motor->TransientPosition();
    Frames(30);
    const Vec3 walked = c.motor->TransientPosition() - before;
    // The expected move has length 1, so the dot product is the distance covered along it;
    // sideways drift adds nothing.
    EXPECT_GT(glm::dot(walked, k.move), 1.0f) << "it walks where the stick points";
    EXPECT_NEAR(SpeedParameter(), glm::length(c.motor->Velocity()), 1e-4f);
    for (Key key : k.keys) In().QueueKey(key, false);
    Frames(30);
    EXPECT_EQ(c.controller->MoveInputVector(), Vec3(0.0f));
  }
}

TEST_F(PlayerMovingTest, SpeedCountsTheFallToo) {
  c.motor->SetPosition({0.0f, 10.0f, 0.0f});
  Frames(20);
  ASSERT_LT(c.motor->Velocity().y, -1.0f);
  EXPECT_EQ(c.motor->Velocity().x, 0.0f);
  // With no horizontal velocity the whole length comes from the fall; a parameter built from x and
  // z alone would stay at 0.
  EXPECT_NEAR(SpeedParameter(), -c.motor->Velocity().y, 0.5f) << "the vertical part is in the length";
  EXPECT_GT(SpeedParameter(), 1.0f);
}

TEST_F(PlayerMovingTest, EachActivationStartsStandingStillWithTheStickLetGo) {
  // A drag in progress and velocities left over from the last game.
  const Vec2 centre{engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
  In().QueuePointerDown(centre);
  In().QueuePointerMove(centre + Vec2(400.0f, 0.0f), engine::kMousePointerId, 1);
  Frames(3);
  ASSERT_TRUE(c.joystick->Dragging());
  // Proves the stick was really deflected, so the zeros checked later can only come from a reset.
  ASSERT_GT(c.moving->Inputs().moveAxisRight, 0.9f);

  c.object->SetActive(false);
  EXPECT_FALSE(c.joystick->Dragging()) << "disabling releases the stick";
  EXPECT_FALSE(c.joystick->Enabled()) << "and disables it";
  EXPECT_EQ(c.joystick->Horizontal(), 0.0f);

  // Set while the character is inactive and non-zero on purpose: only the coming activation can
  // bring them back to zero.
  c.motor->SetBaseVelocity({5.0f, -3.0f, 2.0f});
  c.motor->SetAttachedRigidbodyVelocity({1.0f, 0.0f, 1.0f});
  // The deactivation left the stick disabled, but its object is separate and still active, so a
  // finger can drag it once it is enabled.
  c.joystick->Enable();
  In().QueuePointerDown(centre + Vec2(0.0f, 100.0f), 3);  // a finger on the stick meanwhile
  In().QueuePointerMove(centre + Vec2(0.0f, 500.0f), 3, 1);
  Frames(3);
  ASSERT_TRUE(c.joystick->Dragging());

  c.object->SetActive(true);
  EXPECT_TRUE(c.joystick->Enabled());
  EXPECT_FALSE(c.joystick->Dragging()) << "enabling releases the stick";
  EXPECT_EQ(c.motor->BaseVelocity(), Vec3(0.0f));
  EXPECT_EQ(c.motor->AttachedRigidbodyVelocity(), Vec3(0.0f));
  EXPECT_EQ(c.moving->Inputs().moveAxisForward, 0.0f);
  EXPECT_EQ(c.moving->Inputs().moveAxisRight, 0.0f);
  // No frame has run since the activation, so the activation itself must have passed the zeros on.
  EXPECT_EQ(c.controller->MoveInputVector(), Vec3(0.0f)) << "the zeroed record reached the controller";
  Frames(2);
  EXPECT_EQ(c.moving->Inputs().moveAxisForward, 0.0f) << "the finger that dragged before steers no more";
  EXPECT_NEAR(c.motor->Velocity().x, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace playertest
