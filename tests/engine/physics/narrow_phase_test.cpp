// The pair search's shortcut for a capsule beside a box: it may only skip pairs that Bullet's own
// search finds farther apart than the reach. Bullet's answer is taken from a world of just the
// two, asked for its closest points however far apart they are.

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/physics/narrow_phase.h"

namespace {

using engine::detail::CapsuleClearOfBox;

class CapsuleBesideBox : public ::testing::Test {
 protected:
  CapsuleBesideBox() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {}

  void Place(btVector3 half, const btTransform& boxPose, btScalar radius, btScalar height, const btTransform& capsulePose) {
    boxShape = std::make_unique<btBoxShape>(half);
    capsuleShape = std::make_unique<btCapsuleShape>(radius, height);
    box.setCollisionShape(boxShape.get());
    box.setWorldTransform(boxPose);
    capsule.setCollisionShape(capsuleShape.get());
    capsule.setWorldTransform(capsulePose);
  }

  // Bullet's distance between the two surfaces (below zero when they overlap).
  btScalar BulletDistance() {
    struct Nearest : btCollisionWorld::ContactResultCallback {
      btScalar distance = std::numeric_limits<btScalar>::infinity();
      btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                               const btCollisionObjectWrapper*, int, int) override {
        distance = std::min(distance, p.getDistance());
        return 0;
      }
    } nearest;
    nearest.m_closestDistanceThreshold = 100;
    world.contactPairTest(&capsule, &box, nearest);
    return nearest.distance;
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld world;
  std::unique_ptr<btBoxShape> boxShape;
  std::unique_ptr<btCapsuleShape> capsuleShape;
  btCollisionObject box, capsule;
};

btTransform At(btVector3 position, btQuaternion turn = btQuaternion::getIdentity()) { return btTransform(turn, position); }

TEST_F(CapsuleBesideBox, ClearOnlyBeyondTheReach) {
  // A box 2 × 1 × 2, its top at y = 0.5; capsules of radius 0.25 and core 1 (1.5 tall).
  const btVector3 half(1, 0.5f, 1);
  const btQuaternion lying(btVector3(0, 0, 1), SIMD_HALF_PI);
  const btQuaternion eighth(btVector3(0, 1, 0), SIMD_PI / 4);
  struct Case {
    const char* what;
    btTransform boxPose, capsulePose;
    btScalar reach;
    bool clear;
  };
  const Case cases[] = {
      {"standing on the top", At({0, 0, 0}), At({0, 1.25f, 0}), 0.02f, false},
      {"a hair above the top", At({0, 0, 0}), At({0, 1.26f, 0}), 0.02f, false},
      {"0.2 above the top, reach 0.1", At({0, 0, 0}), At({0.5f, 1.45f, 0}), 0.1f, true},
      {"0.2 above the top, reach 0.25", At({0, 0, 0}), At({0.5f, 1.45f, 0}), 0.25f, false},
      {"lying 0.3 off a side", At({0, 0, 0}), At({2.05f, 0, 0}, lying), 0.2f, true},
      {"lying into the box", At({0, 0, 0}), At({1.0f, 0, 0}, lying), 0.0f, false},
      {"0.5 off a turned box's face", At({0, 0, 0}, eighth), At(quatRotate(eighth, {0, 0, 1.75f})), 0.4f, true},
      {"0.3 off a turned box's edge", At({0, 0, 0}, eighth), At({0, 0, std::sqrt(2.0f) + 0.25f + 0.3f}), 0.2f, true},
      // Lying across the line from a corner, the capsule's bounding box reaches nearly to the
      // box: the test stays on the safe side and does not skip.
      {"lying across a corner's diagonal, 0.3 off", At({0, 0, 0}),
       At(btVector3(1, 0, 1) + btVector3(1, 0, 1).normalized() * 0.55f, btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4) * lying), 0.2f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(half, c.boxPose, 0.25f, 1.0f, c.capsulePose);
    EXPECT_EQ(CapsuleClearOfBox(capsule, box, c.reach), c.clear);
    if (c.clear) {
      EXPECT_GT(BulletDistance(), c.reach);
    }
  }
}

TEST_F(CapsuleBesideBox, NeverClearWhereBulletFindsThemWithinReach) {
  // Boxes and capsules of all sizes and turns, set close enough that their boxes overlap often.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto turn = [&] {
    btVector3 axis(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
    if (axis.length2() < 1e-4f) axis = btVector3(0, 1, 0);
    return btQuaternion(axis.normalized(), unit(random) * SIMD_2_PI);
  };
  const btScalar reaches[] = {0.0f, 0.03f, 0.2f};
  int skipped = 0;
  for (int i = 0; i < 4000; ++i) {
    const btVector3 half(0.1f + 2.0f * unit(random), 0.1f + 2.0f * unit(random), 0.1f + 2.0f * unit(random));
    const btScalar radius = 0.05f + unit(random), height = 2.0f * unit(random);
    const btVector3 where = btVector3(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f) * 8.0f;
    Place(half, At({0, 0, 0}, turn()), radius, height, At(where, turn()));
    const btScalar reach = reaches[i % 3];
    if (!CapsuleClearOfBox(capsule, box, reach)) continue;
    ++skipped;
    const btScalar distance = BulletDistance();
    EXPECT_GT(distance, reach) << "case " << i << ": skipped at reach " << reach << ", Bullet finds " << distance;
  }
  // Most of these poses lie clear; the test must have tried the skip on many.
  EXPECT_GT(skipped, 1000);
}

}  // namespace
