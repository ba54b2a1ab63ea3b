// The character motor and its controller: landing, grounding, sliding, placing, moving bodies.

#include <cmath>

#include "engine/physics/character_controller.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

class MotorTest : public PhysicsTest {
 protected:
  CharacterMotor* motor = nullptr;
  CharacterController* controller = nullptr;

  void Character(Vec3 at, bool interpolate = false) {
    GameObject& g = Object("character", at);
    motor = &g.AddComponent<CharacterMotor>();
    motor->interpolate = interpolate;
    controller = &g.AddComponent<CharacterController>();
  }
  void Walk(float right, float forward) {
    CharacterInputs in;
    in.moveAxisRight = right;
    in.moveAxisForward = forward;
    controller->SetInputs(in);
  }
  Vec3 Feet() const { return motor->transform().Position(); }
};

}  // namespace

TEST_F(MotorTest, FallsLandsAndReportsStableGround) {
  Ground(0.0f, 11);
  Character({0, 5, 0});
  EXPECT_EQ(motor->gameObject().GetComponent<CapsuleCollider>()->Height(), 2.0f);  // its capsule was added
  Steps(5);
  EXPECT_FALSE(motor->GroundingStatus().isStableOnGround);
  EXPECT_LT(motor->Velocity().y, 0.0f);
  Seconds(2);
  EXPECT_TRUE(motor->GroundingStatus().isStableOnGround);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
  EXPECT_GE(Feet().y, 0.0f);
  EXPECT_NEAR(motor->Velocity().y, 0.0f, 1e-4f);
  EXPECT_NEAR(motor->GroundingStatus().groundNormal.y, 1.0f, 1e-3f);
  EXPECT_EQ(motor->GroundingStatus().groundCollider.Get(), GetScene().Find("ground")->GetComponent<Collider>());
  // It stays there, steadily grounded, step after step.
  for (int i = 0; i < 30; ++i) {
    Steps(1);
    ASSERT_TRUE(motor->GroundingStatus().isStableOnGround);
    ASSERT_NEAR(Feet().y, 0.0f, 0.02f);
  }
  // The tiles' ray that watches for the landing sees the ground right below the feet.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Feet(), -motor->transform().Up(), hit, 100.0f, 2048));
  EXPECT_LE(hit.distance, 0.02f);
}

TEST_F(MotorTest, WalksAlongWorldAxesAcceleratingAndTurningTowardTheMove) {
  Ground(0.0f);
  Character({0, 0.01f, 0});
  controller->maxStableMoveSpeed = 5.0f;
  controller->stableMovementAcceleration = 25.0f;  // full speed after 0.2 s
  controller->turnSpeed = 360.0f;
  Steps(2);
  Walk(1, 0);  // right: +x
  Steps(5);
  EXPECT_NEAR(motor->Velocity().x, 25.0f * 0.02f * 5, 1e-3f);
  EXPECT_NEAR(motor->Velocity().z, 0.0f, 1e-4f);
  // Five steps at 360 degrees per second turn it 36 degrees toward +x.
  EXPECT_NEAR(motor->transform().EulerAngles().y, 36.0f, 0.01f);
  Steps(45);
  EXPECT_NEAR(motor->Velocity().x, 5.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(motor->CharacterForward(), kVecRight), 1.0f, 1e-4f);
  const float x = Feet().x;
  Steps(10);
  EXPECT_NEAR(Feet().x - x, 5.0f * 0.2f, 1e-3f);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);

  Walk(0, -1);  // back: -z
  Steps(50);
  EXPECT_NEAR(motor->Velocity().z, -5.0f, 1e-4f);
  EXPECT_NEAR(motor->Velocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(motor->CharacterForward(), kVecBack), 1.0f, 1e-4f);
  Walk(0.6f, 0.8f);
  Steps(60);
  EXPECT_NEAR(motor->Velocity().x, 3.0f, 1e-3f);
  EXPECT_NEAR(motor->Velocity().z, 4.0f, 1e-3f);
  Walk(0, 0);
  Steps(60);
  EXPECT_NEAR(glm::length(motor->Velocity()), 0.0f, 1e-4f);
}

TEST_F(MotorTest, SlidesAlongAWallAndNeverPassesThroughIt) {
  Ground(0.0f);
  Box("wall", {0, 1, 3.05f}, {200, 2, 0.1f});  // its near face at z = 3
  Character({0, 0.01f, 0});
  controller->maxStableMoveSpeed = 10.0f;
  controller->stableMovementAcceleration = 1000.0f;
  Walk(0.6f, 0.8f);
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    ASSERT_LE(Feet().z, 3.0f - 0.5f + 1e-3f) << "step " << i;
    ASSERT_NEAR(Feet().y, 0.0f, 0.02f) << "step " << i;
  }
  EXPECT_NEAR(Feet().z, 2.5f, 0.02f);
  // Along the wall it keeps the sideways part of its speed.
  EXPECT_NEAR(motor->Velocity().x, 6.0f, 0.01f);
  EXPECT_NEAR(motor->Velocity().z, 0.0f, 0.01f);
  EXPECT_GT(Feet().x, 10.0f);

  // Straight at it, faster than anyone walks: still in front.
  Walk(0, 1);
  controller->maxStableMoveSpeed = 40.0f;
  Steps(50);
  EXPECT_LE(Feet().z, 2.5f + 1e-3f);
}

TEST_F(MotorTest, SetPositionPlacesTheCharacterAtOnceAndItFallsFromThere) {
  Ground(0.0f);
  Character({0, 0.01f, 0}, true);
  Steps(5);
  motor->SetPositionAndRotation({10, 20, 5}, Euler(0, 90, 0));
  EXPECT_EQ(Feet(), Vec3(10, 20, 5));
  EXPECT_EQ(motor->TransientPosition(), Vec3(10, 20, 5));
  EXPECT_NEAR(motor->transform().EulerAngles().y, 90.0f, 1e-3f);
  // Every pose shown from then on is on the way down from there, none between the two places.
  float lastY = 20.0f;
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    ASSERT_NEAR(Feet().x, 10.0f, 1e-4f);
    ASSERT_NEAR(Feet().z, 5.0f, 1e-4f);
    ASSERT_LE(Feet().y, lastY + 1e-4f);
    lastY = Feet().y;
  }
  EXPECT_TRUE(motor->GroundingStatus().isStableOnGround);
  EXPECT_NEAR(Feet().y, 0.0f, 0.02f);
}

TEST_F(MotorTest, InterpolationShowsAPoseBetweenTheLastTwoSteps) {
  Ground(0.0f);
  Character({0, 0.01f, 0}, true);
  controller->stableMovementAcceleration = 1000.0f;
  Walk(1, 0);
  Seconds(0.5);
  int blended = 0;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    const float shown = Feet().x, simulated = motor->TransientPosition().x;
    // Moving at 6 per second: one step is 0.12 along x.
    ASSERT_LE(shown, simulated + 1e-5f);
    ASSERT_GE(shown, simulated - 0.12f - 1e-4f);
    if (simulated - shown > 1e-3f) ++blended;
  }
  EXPECT_GT(blended, 6);

  // Off, the transform shows the simulated pose.
  motor->interpolate = false;
  Frames(3);
  EXPECT_EQ(Feet(), motor->TransientPosition());
}

namespace {
// Moves its object one unit per second along x, step by step.
class Conveyor : public Component {
 protected:
  void FixedUpdate() override { transform().Translate({0.02f, 0, 0}); }
};
}  // namespace

TEST_F(MotorTest, StandingOnAMovingBodyCarriesTheCharacter) {
  Ground(-5.0f);
  GameObject& platform = Object("platform", {0, -0.5f, 0});
  platform.AddComponent<BoxCollider>().SetSize({40, 1, 40});
  Rigidbody& body = platform.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  Character({0, 0.01f, 0});
  Steps(5);
  ASSERT_TRUE(motor->GroundingStatus().isStableOnGround);
  platform.AddComponent<Conveyor>();
  Seconds(1);
  EXPECT_EQ(motor->AttachedRigidbody(), &body);
  EXPECT_NEAR(motor->AttachedRigidbodyVelocity().x, 1.0f, 1e-3f);
  EXPECT_NEAR(motor->BaseVelocity().x, 0.0f, 1e-3f);
  EXPECT_NEAR(Feet().x, platform.transform().Position().x, 0.05f);

  // The game zeroes both at the start of a game: the character stands still again.
  motor->SetBaseVelocity(kVecZero);
  motor->SetAttachedRigidbodyVelocity(kVecZero);
  EXPECT_EQ(motor->Velocity(), kVecZero);
}

TEST_F(MotorTest, JumpsOnlyFromTheGround) {
  Ground(0.0f);
  Character({0, 0.01f, 0});
  Steps(3);
  CharacterInputs jump;
  jump.jumpDown = true;
  controller->SetInputs(jump);
  Steps(1);
  EXPECT_NEAR(motor->Velocity().y, controller->jumpUpSpeed, 1e-4f);
  Steps(5);
  EXPECT_FALSE(motor->GroundingStatus().isStableOnGround);
  EXPECT_GT(Feet().y, 0.5f);
  const float rising = motor->Velocity().y;
  controller->SetInputs(jump);  // in the air: nothing
  Steps(1);
  EXPECT_LT(motor->Velocity().y, rising);
  Seconds(2);
  EXPECT_TRUE(motor->GroundingStatus().isStableOnGround);
}

namespace {
// What a shop zone does: it counts the character's comings and goings.
class ZoneWatch : public Component, public ContactReceiver {
 public:
  int inside = 0, enters = 0;
  GameObject* last = nullptr;
  void OnTriggerEnter(Collider& other) override {
    ++inside;
    ++enters;
    last = &other.gameObject();
  }
  void OnTriggerExit(Collider&) override { --inside; }
};
}  // namespace

TEST_F(MotorTest, TheCharactersCapsuleEntersAndLeavesTriggers) {
  Ground(0.0f);
  BoxCollider& zone = Box("zone", {0, 1, 5}, {2, 2, 2});
  zone.SetIsTrigger(true);
  ZoneWatch& watch = zone.gameObject().AddComponent<ZoneWatch>();
  Character({0, 0.01f, 0});
  auto walkUntil = [&](float forward, auto done) {
    Walk(0, forward);
    for (int i = 0; i < 600 && !done(); ++i) Frames(1);
    Frames(1);
  };
  walkUntil(1, [&] { return Feet().z > 5.0f; });
  EXPECT_EQ(watch.inside, 1);
  EXPECT_EQ(watch.last, &motor->gameObject());
  walkUntil(1, [&] { return Feet().z > 8.0f; });
  EXPECT_EQ(watch.inside, 0);
  EXPECT_EQ(watch.enters, 1);
  // Deactivating the character inside a zone (the end of a game) counts as leaving.
  walkUntil(-1, [&] { return Feet().z < 5.0f; });
  EXPECT_EQ(watch.inside, 1);
  motor->gameObject().SetActive(false);
  EXPECT_EQ(watch.inside, 0);
  EXPECT_EQ(watch.enters, 2);
}

TEST_F(MotorTest, PushesOutOfWhatRisesIntoIt) {
  Ground(0.0f);
  Character({0, 0.01f, 0});
  Steps(3);
  // A tile rising under the character lifts it.
  BoxCollider& tile = Box("tile", {0, -1.0f, 0}, {4, 1, 4});
  for (int i = 0; i < 30; ++i) {
    tile.transform().Translate({0, 0.05f, 0});
    Frames(1);
  }
  EXPECT_NEAR(tile.transform().Position().y, 0.5f, 1e-4f);
  Steps(3);
  EXPECT_NEAR(Feet().y, 1.0f, 0.03f);
  EXPECT_TRUE(motor->GroundingStatus().isStableOnGround);
}
