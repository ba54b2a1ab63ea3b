// Colliders' world bounds, the bodies they belong to, and the broadphase they fill.

#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {
void ExpectBounds(const Bounds& b, Vec3 center, Vec3 size) {
  EXPECT_NEAR(glm::length(b.center - center), 0.0f, 1e-4f) << b.center.x << " " << b.center.y << " " << b.center.z;
  EXPECT_NEAR(glm::length(b.size - size), 0.0f, 1e-4f) << b.size.x << " " << b.size.y << " " << b.size.z;
}
}  // namespace

TEST_F(PhysicsTest, WorldBoundsFollowPoseScaleAndShape) {
  GameObject& g = Object("g", {1, 2, 3});
  BoxCollider& box = g.AddComponent<BoxCollider>();
  box.SetSize({2, 1, 4});
  box.SetCenter({0, 1, 0});
  ExpectBounds(box.WorldBounds(), {1, 3, 3}, {2, 1, 4});

  g.transform().SetLocalScale({2, 1, 1});
  ExpectBounds(box.WorldBounds(), {1, 3, 3}, {4, 1, 4});

  // A quarter turn about y swaps the x and z sizes; an eighth turn gives the diagonal box.
  g.transform().SetLocalScale(kVecOne);
  g.transform().SetRotation(Euler(0, 90, 0));
  ExpectBounds(box.WorldBounds(), {1, 3, 3}, {4, 1, 2});
  g.transform().SetRotation(Euler(0, 45, 0));
  const float d = 3.0f * std::sqrt(2.0f);
  ExpectBounds(box.WorldBounds(), {1, 3, 3}, {d, 1, d});

  GameObject& s = Object("s", {0, 0, 0});
  s.transform().SetLocalScale({1, 3, 2});
  SphereCollider& sphere = s.AddComponent<SphereCollider>();
  ExpectBounds(sphere.WorldBounds(), kVecZero, {3, 3, 3});

  GameObject& c = Object("c", {10, 0, 0});
  CapsuleCollider& capsule = c.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.5f);
  capsule.SetHeight(3.0f);
  capsule.SetDirection(2);
  ExpectBounds(capsule.WorldBounds(), {10, 0, 0}, {1, 1, 3});

  capsule.SetEnabled(false);
  ExpectBounds(capsule.WorldBounds(), kVecZero, kVecZero);
  EXPECT_FALSE(Physics::Raycast({10, 0, -5}, kVecForward, 10.0f));
}

TEST_F(PhysicsTest, AColliderBelongsToTheNearestBodyUpItsHierarchy) {
  GameObject& root = Object("root", kVecZero);
  GameObject& mid = Object("mid", kVecZero, 0, &root.transform());
  GameObject& leaf = Object("leaf", kVecZero, 0, &mid.transform());
  SphereCollider& collider = leaf.AddComponent<SphereCollider>();
  EXPECT_EQ(collider.AttachedRigidbody(), nullptr);

  Rigidbody& outer = root.AddComponent<Rigidbody>();
  EXPECT_EQ(collider.AttachedRigidbody(), &outer);
  Rigidbody& inner = mid.AddComponent<Rigidbody>();
  EXPECT_EQ(collider.AttachedRigidbody(), &inner);

  inner.SetEnabled(false);
  EXPECT_EQ(collider.AttachedRigidbody(), &outer);
  inner.SetEnabled(true);
  EXPECT_EQ(collider.AttachedRigidbody(), &inner);

  // Moving the collider out of the hierarchy leaves it static.
  leaf.transform().SetParent(nullptr);
  EXPECT_EQ(collider.AttachedRigidbody(), nullptr);
  leaf.transform().SetParent(&root.transform());
  EXPECT_EQ(collider.AttachedRigidbody(), &outer);

  DestroyImmediate(outer);
  EXPECT_EQ(collider.AttachedRigidbody(), nullptr);
  EXPECT_EQ(World().BodyCount(), 1u);
}

// The broadphase's trees are rebuilt once half of what they hold has joined or moved since the
// last rebuild. A static collider carried along step after step (a tile on a tween) is one of
// them, however often it moves: counted at every move, it had the trees rebuilt every few steps.
TEST_F(PhysicsTest, TheTreesAreRebuiltWhenHalfOfThemMovedNotWhenOneKeepsMoving) {
  std::vector<BoxCollider*> tiles;
  for (int i = 0; i < 200; ++i)
    tiles.push_back(&Box("tile " + std::to_string(i), {2.0f * (i % 20), 0.0f, 2.0f * (i / 20)}, {1.8f, 1.0f, 1.8f}));
  Steps(1);
  const uint32_t built = World().TreeRebuilds();

  Transform& carried = tiles[0]->transform();
  for (int i = 0; i < 300; ++i) {
    carried.SetPosition(carried.Position() + Vec3(0.0f, -0.01f, 0.0f));
    Steps(1);
  }
  EXPECT_EQ(World().TreeRebuilds(), built);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, hit));
  EXPECT_EQ(hit.collider, tiles[0]);
  EXPECT_NEAR(hit.point.y, 0.5f - 3.0f, 1e-3f);

  for (int i = 0; i < 120; ++i) tiles[i]->transform().SetPosition(tiles[i]->transform().Position() + Vec3(0.0f, 0.1f, 0.0f));
  Steps(1);
  EXPECT_EQ(World().TreeRebuilds(), built + 1);
}
