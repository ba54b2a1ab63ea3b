// Rigid bodies: force modes, gravity and drag, explosions, kinematic bodies, removal, layers.

#include <cmath>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {
constexpr float kDt = 0.02f;
}

TEST_F(PhysicsTest, EachForceModeChangesVelocityByItsAmountOverOneStep) {
  struct Case {
    ForceMode mode;
    float expectedDeltaV;  // for a push of 10 on a body of mass 2
  };
  const Case cases[] = {
      {ForceMode::Force, 10.0f * kDt / 2.0f},
      {ForceMode::Acceleration, 10.0f * kDt},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody& body = Ball("body", {0, 0, 0});
    body.SetMass(2.0f);
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, 1});
    Steps(1);
    body.AddForce({10, 0, 0}, c.mode);
    body.AddForce({0, -10, 0}, c.mode);
    EXPECT_EQ(body.Velocity(), Vec3(0, 0, 1));  // nothing shows before the step
    Steps(1);
    EXPECT_NEAR(body.Velocity().x, c.expectedDeltaV, 1e-5f);
    EXPECT_NEAR(body.Velocity().y, -c.expectedDeltaV, 1e-5f);
    EXPECT_NEAR(body.Velocity().z, 1.0f, 1e-5f);
    Steps(1);  // a push lasts one step
    EXPECT_NEAR(body.Velocity().x, c.expectedDeltaV, 1e-5f);
    DestroyImmediate(body.gameObject());
  }
}

// A push given while the body takes no part (not woken yet, or switched off) waits for it and
// acts in its first step back, once; a body that goes with a push pending leaves nothing behind.
TEST_F(PhysicsTest, PushesWaitForTheBodyToTakePart) {
  Physics::SetGravity({0, 0, 0});
  GameObject& sleeper = Object("not woken yet", {0, 0, 0});
  sleeper.SetActive(false);
  sleeper.AddComponent<SphereCollider>();
  Rigidbody& early = sleeper.AddComponent<Rigidbody>();
  early.AddForce({3, 0, 0}, ForceMode::VelocityChange);
  Rigidbody& off = Ball("switched off", {10, 0, 0});
  Steps(1);
  off.SetEnabled(false);
  off.AddForce({0, 0, 4}, ForceMode::VelocityChange);
  Rigidbody& gone = Ball("gone", {20, 0, 0});
  gone.AddForce({0, 5, 0}, ForceMode::Impulse);
  DestroyImmediate(gone.gameObject());
  Steps(2);
  EXPECT_EQ(early.Velocity(), kVecZero);
  EXPECT_EQ(off.transform().Position(), Vec3(10, 0, 0));

  sleeper.SetActive(true);
  off.SetEnabled(true);
  Steps(1);
  EXPECT_NEAR(early.Velocity().x, 3.0f, 1e-5f);
  EXPECT_NEAR(off.Velocity().z, 4.0f, 1e-5f);
  Steps(2);  // once only
  EXPECT_NEAR(early.Velocity().x, 3.0f, 1e-5f);
  EXPECT_NEAR(off.Velocity().z, 4.0f, 1e-5f);
}

TEST_F(PhysicsTest, GravityDragAndKinematicBodiesIgnoringForces) {
  Rigidbody& falling = Ball("falling", {0, 50, 0});
  Steps(10);
  EXPECT_NEAR(falling.Velocity().y, -9.81f * kDt * 10, 1e-4f);
  // The object follows the body: semi-implicit Euler, v then x, every step.
  EXPECT_NEAR(falling.transform().Position().y, 50.0f - 9.81f * kDt * kDt * 55, 1e-3f);

  Rigidbody& dragged = Ball("dragged", {10, 0, 0});
  dragged.SetUseGravity(false);
  dragged.SetDrag(2.0f);
  dragged.SetVelocity({0, 0, 10});
  Steps(1);
  EXPECT_NEAR(dragged.Velocity().z, 10.0f / (1.0f + 2.0f * kDt), 1e-3f);

  Rigidbody& fixed = Ball("fixed", {20, 0, 0});
  fixed.SetIsKinematic(true);
  fixed.AddForce({100, 0, 0}, ForceMode::VelocityChange);
  Steps(3);
  EXPECT_EQ(fixed.transform().Position(), Vec3(20, 0, 0));

  Physics::SetGravity({0, 0, 0});
  Rigidbody& floating = Ball("floating", {30, 0, 0});
  Steps(3);
  EXPECT_EQ(floating.Velocity(), kVecZero);
}

TEST_F(PhysicsTest, ExplosionForceFallsOffToZeroAtItsRadius) {
  Physics::SetGravity({0, 0, 0});
  struct Case {
    float distance;  // from the centre along +x
    float upwardsModifier;
    Vec3 expected;  // velocity after an impulse of strength 50 on mass 1, radius 3
  };
  const float half = 50.0f * 0.5f;
  const Vec3 lifted = glm::normalize(Vec3(1.5f, 1.0f, 0.0f));
  const Case cases[] = {
      {0.75f, 0.0f, {50.0f * 0.75f, 0, 0}},
      {1.5f, 0.0f, {half, 0, 0}},
      {1.5f, 1.0f, lifted * half},  // pushed from a point 1 below the centre: lifted
      {2.999f, 0.0f, {50.0f * (1.0f - 2.999f / 3.0f), 0, 0}},
      {3.0f, 0.0f, {0, 0, 0}},
      {4.0f, 0.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Rigidbody& body = Ball("body", {c.distance, 0, 0}, 0.1f);
    body.AddExplosionForce(50.0f, kVecZero, 3.0f, c.upwardsModifier, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(glm::length(body.Velocity() - c.expected), 0.0f, 1e-3f);
    DestroyImmediate(body.gameObject());
  }
  // Radius 0: no falloff.
  Rigidbody& far = Ball("far", {100, 0, 0}, 0.1f);
  far.AddExplosionForce(5.0f, kVecZero, 0.0f, 0.0f, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(far.Velocity().x, 5.0f, 1e-4f);
}

TEST_F(PhysicsTest, DynamicBodiesComeToRestOnTheGroundAndWriteTheirPose) {
  Ground(0.0f);
  Rigidbody& ball = Ball("ball", {0, 3, 0}, 0.5f);
  Rigidbody& crate = Object("crate", {3, 3, 0}).AddComponent<Rigidbody>();
  crate.gameObject().AddComponent<BoxCollider>().SetSize({1, 2, 1});
  crate.transform().SetRotation(Euler(0, 30, 0));
  Seconds(3);
  EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(crate.transform().Position().y, 1.0f, 0.02f);
  EXPECT_NEAR(crate.transform().EulerAngles().y, 30.0f, 0.5f);
  EXPECT_NEAR(glm::length(ball.Velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, BodiesAsleepOnAColliderWakeWhenItMovesOrGoes) {
  BoxCollider& shelf = Box("shelf", {0, -0.5f, 0}, {4, 1, 4});
  BoxCollider& table = Box("table", {10, -0.5f, 0}, {4, 1, 4});
  Rigidbody& a = Ball("a", {0, 0.5f, 0});
  Rigidbody& b = Ball("b", {10, 0.5f, 0});
  Seconds(4);
  ASSERT_TRUE(a.IsSleeping());
  ASSERT_TRUE(b.IsSleeping());
  shelf.SetEnabled(false);
  table.transform().Translate({0, -3, 0});
  Seconds(1);
  EXPECT_LT(a.transform().Position().y, -2.0f);
  EXPECT_NEAR(b.transform().Position().y, -2.5f, 0.02f);  // fell onto the table again
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirObjectAndPushDynamicOnes) {
  Physics::SetGravity({0, 0, 0});
  GameObject& pusher = Object("pusher", {-3, 0, 0});
  pusher.AddComponent<BoxCollider>();
  Rigidbody& kinematic = pusher.AddComponent<Rigidbody>();
  kinematic.SetIsKinematic(true);
  Rigidbody& ball = Ball("ball", {0, 0, 0});

  // 0.2 per frame (12 units per second): its front face reaches the ball after ten frames.
  for (int i = 0; i < 15; ++i) {
    pusher.transform().Translate({0.2f, 0, 0});
    Frames(1);
  }
  EXPECT_GT(ball.Velocity().x, 5.0f);
  EXPECT_GT(ball.transform().Position().x, 0.5f);
  EXPECT_NEAR(pusher.transform().Position().x, 0.0f, 1e-5f);  // physics never moved it
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({pusher.transform().Position().x, 5, 0}, kVecDown, hit));
  EXPECT_EQ(&hit.gameObject(), &pusher);
}

TEST_F(PhysicsTest, SwitchingKinematicStopsAndReleasesABody) {
  Rigidbody& ball = Ball("ball", {0, 100, 0});
  Steps(10);
  ball.SetIsKinematic(true);
  const Vec3 held = ball.transform().Position();
  Steps(10);
  EXPECT_EQ(ball.transform().Position(), held);
  EXPECT_EQ(ball.Velocity(), kVecZero);

  ball.transform().SetPosition({0, 200, 0});  // it follows its object meanwhile
  ball.SetIsKinematic(false);
  EXPECT_EQ(ball.Velocity(), kVecZero);
  Steps(1);
  EXPECT_NEAR(ball.Velocity().y, -9.81f * kDt, 1e-5f);  // falls again from rest
  EXPECT_NEAR(ball.transform().Position().y, 200.0f - 9.81f * kDt * kDt, 1e-4f);
}

TEST_F(PhysicsTest, MovingADynamicBodyByHandTeleportsItAndKeepsItsVelocity) {
  Physics::SetGravity({0, 0, 0});
  Rigidbody& ball = Ball("ball", {0, 0, 0});
  ball.SetVelocity({1, 0, 0});
  Steps(1);
  ball.transform().SetPosition({0, 10, 0});
  Steps(1);
  EXPECT_NEAR(ball.transform().Position().x, kDt, 1e-5f);
  EXPECT_NEAR(ball.transform().Position().y, 10.0f, 1e-5f);
  EXPECT_NEAR(ball.Velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, ABodyDeactivatedAndActivatedAgainGoesOnAsItWent) {
  Physics::SetGravity({0, 0, 0});
  Rigidbody& ball = Ball("ball", {0, 0, 0});
  ball.SetVelocity({2, 0, 0});
  Steps(5);
  ball.gameObject().SetActive(false);
  EXPECT_EQ(World().BodyCount(), 0u);
  const float x = ball.transform().Position().x;
  Steps(5);
  EXPECT_EQ(ball.transform().Position().x, x);
  ball.gameObject().SetActive(true);
  Steps(5);
  EXPECT_NEAR(ball.Velocity().x, 2.0f, 1e-5f);
  EXPECT_NEAR(ball.transform().Position().x, x + 5 * 2.0f * kDt, 1e-4f);
}

TEST_F(PhysicsTest, DestroyingABodyLeavesItsCollidersStaticFromTheEndOfTheFrame) {
  Rigidbody& ball = Ball("ball", {0, 10, 0});
  GameObject& g = ball.gameObject();
  Steps(5);
  Destroy(ball);
  EXPECT_EQ(World().BodyCount(), 1u);  // until the end of the frame
  Frames(1);
  EXPECT_EQ(World().BodyCount(), 0u);
  const Vec3 left = g.transform().Position();
  Steps(10);
  EXPECT_EQ(g.transform().Position(), left);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, kVecDown, hit));
  EXPECT_EQ(hit.collider, g.GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(PhysicsTest, AChildColliderMovesWithItsBody) {
  Ground(0.0f);
  GameObject& root = Object("root", {0, 5, 0});
  Rigidbody& body = root.AddComponent<Rigidbody>();
  body.SetFreezeRotation(true);
  root.AddComponent<BoxCollider>();
  GameObject& hat = Object("hat", {0, 6, 0}, 0, &root.transform());
  hat.AddComponent<SphereCollider>().SetRadius(0.5f);
  Seconds(3);
  // The two parts stand on each other's place: the box on the ground, the ball on top of it.
  EXPECT_NEAR(root.transform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(hat.transform().Position().y, 1.5f, 0.02f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, kVecDown, hit));
  EXPECT_EQ(&hit.gameObject(), &hat);
  EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);
}

TEST_F(PhysicsTest, FrozenRotationKeepsABodyFromTurning) {
  Physics::SetGravity({0, 0, 0});
  Rigidbody& free = Ball("free", {0, 0, 0});
  Rigidbody& frozen = Ball("frozen", {5, 0, 0});
  frozen.SetFreezeRotation(true);
  for (Rigidbody* b : {&free, &frozen})
    b->AddForceAtPosition({0, 0, 10}, b->transform().Position() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
  Steps(5);
  EXPECT_GT(glm::length(free.AngularVelocity()), 1.0f);
  EXPECT_EQ(frozen.AngularVelocity(), kVecZero);
  EXPECT_NEAR(frozen.Velocity().z, 10.0f, 1e-4f);
  EXPECT_NEAR(frozen.transform().EulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
  Ground(0.0f, 9);
  Rigidbody& passes = Ball("passes", {0, 2, 0}, 0.5f, 8);
  Rigidbody& stays = Ball("stays", {5, 2, 0}, 0.5f, 10);
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  Seconds(2);
  EXPECT_LT(passes.transform().Position().y, -5.0f);
  EXPECT_NEAR(stays.transform().Position().y, 0.5f, 0.02f);

  // A body that moves onto an ignored layer while resting falls through from then on; so does
  // one whose layers stop colliding while it rests.
  Rigidbody& rests = Ball("rests", {-5, 2, 0}, 0.5f, 12);
  Seconds(2);
  ASSERT_NEAR(rests.transform().Position().y, 0.5f, 0.02f);
  stays.gameObject().SetLayer(8);
  Physics::IgnoreLayerCollision(12, 9);
  Seconds(1);
  EXPECT_LT(stays.transform().Position().y, -1.0f);
  EXPECT_LT(rests.transform().Position().y, -1.0f);
}

// A body without a solid collider touches nothing, so it stays out of the Bullet world: a
// kinematic one is left where it is until it gains a collider, a dynamic one still falls.
// Either joins the world, where its object is, when a collider is enabled on it.
TEST_F(PhysicsTest, ABodyWithoutACollidersFallsTouchesNothingAndJoinsWithOne) {
  Ground();
  GameObject& bare = Object("bare", {0, 10, 0});
  Rigidbody& falling = bare.AddComponent<Rigidbody>();
  Steps(10);
  EXPECT_NEAR(falling.Velocity().y, -9.81f * kDt * 10, 1e-4f);
  EXPECT_NEAR(bare.transform().Position().y, 10.0f - 9.81f * kDt * kDt * 55, 1e-3f);

  GameObject& frozen = Object("frozen", {5, 3, 0});
  Rigidbody& held = frozen.AddComponent<Rigidbody>();
  held.SetIsKinematic(true);
  auto& box = frozen.AddComponent<BoxCollider>();
  box.SetEnabled(false);
  Steps(2);
  frozen.transform().SetPosition({5, 2, 0});  // moved while out: costs nothing, and is not lost
  Steps(2);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({5, 10, 0}, kVecDown, hit, 9.0f)) << "no collider, nothing to hit";
  box.SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast({5, 10, 0}, kVecDown, hit, 9.0f));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
  // Made dynamic, with its collider, it falls onto the ground and rests there.
  held.SetIsKinematic(false);
  Seconds(2.0);
  EXPECT_NEAR(frozen.transform().Position().y, 0.5f, 0.05f);
  // The bare body fell through the ground: it touches nothing.
  EXPECT_LT(bare.transform().Position().y, -5.0f);
}

// Moves reach the world through the transforms' own notice of each change: a collider moved by
// an ancestor is where the ancestor put it, at the next query and after a step alike.
TEST_F(PhysicsTest, ACollidersMoveThroughItsAncestorsIsSeenAtOnce) {
  GameObject& root = Object("root", kVecZero);
  GameObject& mid = Object("mid", kVecZero, 0, &root.transform());
  GameObject& leaf = Object("leaf", {0, 0, 0}, 0, &mid.transform());
  SphereCollider& ball = leaf.AddComponent<SphereCollider>();
  RaycastHit hit;
  for (float x : {3.0f, -4.0f, 7.5f}) {
    root.transform().SetPosition({x, 0, 0});
    ASSERT_TRUE(Physics::Raycast({x, 10, 0}, kVecDown, hit, 20.0f)) << x;
    EXPECT_EQ(hit.collider, &ball);
    EXPECT_FALSE(Physics::Raycast({x - 2.0f, 10, 0}, kVecDown, hit, 20.0f)) << x;
    Steps(1);
    EXPECT_TRUE(Physics::Raycast({x, 10, 0}, kVecDown, hit, 20.0f)) << x;
  }
}
