// Sphere overlaps: what touches, layer masks, triggers, order.

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->gameObject().Name());
  return out;
}

}  // namespace

TEST_F(PhysicsTest, OverlapSphereFindsEveryShapeItTouches) {
  // One shape at a time, probed by a unit sphere at the origin; each description gives the gap
  // between the two surfaces.
  struct Case {
    const char* what;
    std::function<void(GameObject&)> build;
    Vec3 position;
    bool touches;
  };
  const auto sphere = [](GameObject& g) { g.AddComponent<SphereCollider>().SetRadius(1.0f); };
  const auto box = [](GameObject& g) { g.AddComponent<BoxCollider>().SetSize({2, 2, 2}); };
  const auto capsule = [](GameObject& g) {
    auto& c = g.AddComponent<CapsuleCollider>();
    c.SetRadius(0.5f);
    c.SetHeight(3.0f);
  };
  const Case cases[] = {
      {"sphere 1.99 away", sphere, {1.99f, 0, 0}, true},
      {"sphere 2.01 away", sphere, {2.01f, 0, 0}, false},
      {"box face 0.99 away", box, {1.99f, 0, 0}, true},
      {"box face 1.01 away", box, {2.01f, 0, 0}, false},
      // A box corner at distance sqrt(3) * 0.9 ≈ 1.56 > 1 from the centre: the box's bounds
      // would overlap but the box does not.
      {"box corner beyond reach", box, {1.9f, 1.9f, 1.9f}, false},
      {"box corner within reach", box, {1.5f, 1.5f, 1.5f}, true},
      {"capsule end 0.99 away", capsule, {0, 2.49f, 0}, true},
      {"capsule end 1.01 away", capsule, {0, 2.51f, 0}, false},
      {"capsule side 0.99 away", capsule, {1.49f, 0.9f, 0}, true},
      {"sphere enclosing the probe", [](GameObject& g) { g.AddComponent<SphereCollider>().SetRadius(10.0f); },
       {3, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& g = Make("shape");
    g.transform().SetPosition(c.position);
    c.build(g);
    EXPECT_EQ(Physics::OverlapSphere(kVecZero, 1.0f).size(), c.touches ? 1u : 0u);
    DestroyImmediate(g);
  }
}

TEST_F(PhysicsTest, OverlapSphereKeepsToItsLayersAndListsInJoiningOrder) {
  // Joined in this order; the query returns them in it, whatever Bullet's tree holds.
  Box("rock b", {0.5f, 0, 0}, kVecOne, 7);
  Box("tile", {0, 0.5f, 0}, kVecOne, 11);
  Box("rock a", {-0.5f, 0, 0}, kVecOne, 7);
  Box("far rock", {10, 0, 0}, kVecOne, 7);
  Box("zone", {0, 0, 0.5f}, kVecOne, 7).SetIsTrigger(true);

  EXPECT_EQ(Names(Physics::OverlapSphere(kVecZero, 1.0f, 128)), (std::vector<std::string>{"rock b", "rock a", "zone"}));
  EXPECT_EQ(Names(Physics::OverlapSphere(kVecZero, 1.0f, 128, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"rock b", "rock a"}));
  EXPECT_EQ(Names(Physics::OverlapSphere(kVecZero, 1.0f, 2048)), (std::vector<std::string>{"tile"}));
  EXPECT_EQ(Names(Physics::OverlapSphere(kVecZero, 1.0f)),
            (std::vector<std::string>{"rock b", "tile", "rock a", "zone"}));
  EXPECT_TRUE(Physics::OverlapSphere(kVecZero, 1.0f, 0).empty());
  // Into a caller's list: emptied first, then the same answer in the same order.
  std::vector<Collider*> into{nullptr, nullptr, nullptr, nullptr, nullptr};
  Physics::OverlapSphere(kVecZero, 1.0f, 128, into);
  EXPECT_EQ(into, Physics::OverlapSphere(kVecZero, 1.0f, 128));
  Physics::OverlapSphere(kVecZero, 1.0f, 2048, into);
  EXPECT_EQ(Names(into), (std::vector<std::string>{"tile"}));
  Physics::OverlapSphere(kVecZero, 1.0f, 0, into);
  EXPECT_TRUE(into.empty());
}

TEST_F(PhysicsTest, OverlapSphereFindsEachPartOfACompoundBodyOnce) {
  GameObject& root = Object("root", {0, 0, 0}, 7);
  Rigidbody& body = root.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  root.AddComponent<SphereCollider>().SetRadius(0.5f);
  GameObject& arm = Object("arm", {1.0f, 0, 0}, 7, &root.transform());
  arm.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  GameObject& leg = Object("leg", {0, -5, 0}, 7, &root.transform());
  leg.AddComponent<BoxCollider>();
  const auto found = Physics::OverlapSphere({0.5f, 0, 0}, 0.5f, 128);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"root", "arm"}));
  for (Collider* c : found) EXPECT_EQ(c->AttachedRigidbody(), &body);
}
