// Joints between bodies, as a ragdoll uses them.

#include <algorithm>
#include <cmath>

#include "engine/physics/character_joint.h"
#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

class JointTest : public PhysicsTest {
 protected:
  Rigidbody* pelvis = nullptr;
  Rigidbody* leg = nullptr;
  CharacterJoint* hip = nullptr;

  // A pelvis held in place and a leg hanging from it by the hip, the joint at the leg's top.
  void SetUp() override {
    PhysicsTest::SetUp();
    GameObject& p = Object("pelvis", {0, 5, 0});
    p.AddComponent<BoxCollider>().SetSize({1, 0.5f, 0.5f});
    pelvis = &p.AddComponent<Rigidbody>();
    pelvis->SetIsKinematic(true);
    GameObject& l = Object("leg", {0, 4, 0}, 0, &p.transform());
    auto& capsule = l.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.2f);
    capsule.SetHeight(1.5f);
    leg = &l.AddComponent<Rigidbody>();
    hip = &l.AddComponent<CharacterJoint>();
    hip->SetConnectedBody(pelvis);
    hip->SetAnchor({0, 0.75f, 0});
    hip->SetAxis({0, -1, 0});
  }
  Vec3 HipOnLeg() const { return leg->transform().TransformPoint({0, 0.75f, 0}); }
};

}  // namespace

TEST_F(JointTest, HoldsTheLegAtTheHipWhileItSwings) {
  leg->AddForce({0, 0, 10}, ForceMode::VelocityChange);
  float widest = 0.0f, worstGap = 0.0f;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // Bodies coming and going elsewhere leave the joint as it was made (its rest pose stays
    // the hanging one, not the swung pose of this moment).
    if (i == 4) Ball("bystander", {20, 0, 0});
    const Vec3 down = leg->transform().Position() - Vec3(0, 4.75f, 0);
    widest = std::max(widest, glm::degrees(std::atan2(std::abs(down.z), -down.y)));
    worstGap = std::max(worstGap, glm::length(HipOnLeg() - Vec3(0, 4.75f, 0)));
  }
  EXPECT_TRUE(hip->Active());
  EXPECT_LT(worstGap, 0.05f);
  // Kicked hard, it swings out to the 45-degree swing limit; Bullet finds a limit crossed only
  // after the step that crossed it, so it overshoots by up to a step's turn (about 15 degrees
  // at this speed) before it is pulled back.
  EXPECT_GT(widest, 35.0f);
  EXPECT_LT(widest, 60.0f);
}

TEST_F(JointTest, LetsGoWhenTheConnectedBodyIsGone) {
  Steps(5);
  ASSERT_TRUE(hip->Active());
  DestroyImmediate(*pelvis);
  Steps(1);
  EXPECT_FALSE(hip->Active());
  Seconds(1);
  EXPECT_LT(leg->transform().Position().y, 0.0f);
}

// A frozen ragdoll: kinematic parts without colliders take no part in the world, so the joint
// holds nothing; when the part wakes (its collider on, dynamic) the joint is made and holds.
TEST_F(JointTest, AFrozenPartIsHeldOnceItWakes) {
  auto* capsule = leg->GetComponent<CapsuleCollider>();
  capsule->SetEnabled(false);
  leg->SetIsKinematic(true);
  Steps(3);
  EXPECT_FALSE(hip->Active());
  pelvis->transform().SetPosition({0, 6, 0});  // the whole figure moves while frozen
  Steps(3);
  EXPECT_FALSE(hip->Active());
  EXPECT_NEAR(HipOnLeg().y, 5.75f, 1e-4f);

  capsule->SetEnabled(true);
  leg->SetIsKinematic(false);
  Steps(1);
  EXPECT_TRUE(hip->Active());
  float worstGap = 0.0f;
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    worstGap = std::max(worstGap, glm::length(HipOnLeg() - Vec3(0, 5.75f, 0)));
  }
  EXPECT_LT(worstGap, 0.05f);
}
