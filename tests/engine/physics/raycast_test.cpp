// Ray casts: layer masks, maximum length, triggers, shapes, and seeing colliders at their
// current pose.

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Boxes one unit deep along +z, their near faces at z = 4.5, 9.5, 19.5 and 29.5.
class RaycastTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Box("ignored", {0, 0, 5}, kVecOne, kIgnoreRaycastLayer);
    Box("tile", {0, 0, 10}, kVecOne, 11);
    Box("rock", {0, 0, 20}, kVecOne, 7);
    Box("plain", {0, 0, 30}, kVecOne, 0);
  }
  /// The name of what a ray from the origin along +z hits, and the distance.
  std::optional<std::pair<std::string, float>> Cast(float maxDistance, int mask,
                                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    RaycastHit hit;
    if (!Physics::Raycast(kVecZero, kVecForward, hit, maxDistance, mask, q)) return std::nullopt;
    return std::make_pair(hit.gameObject().Name(), hit.distance);
  }
};

}  // namespace

TEST_F(RaycastTest, LayerMaskAndMaximumLengthChooseTheHit) {
  struct Case {
    int mask;
    float maxDistance;
    const char* expected;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {2048, 100.0f, "tile", 9.5f},             // layer 11 only: passes the others
      {128, 100.0f, "rock", 19.5f},             // layer 7 only: passes the tile
      {1, 100.0f, "plain", 29.5f},              // layer 0 only
      {2048 | 128, 100.0f, "tile", 9.5f},       // the nearest of two layers
      {kDefaultRaycastLayers, 100.0f, "tile", 9.5f},  // layer 2 is left out by default
      {kAllLayers, 100.0f, "ignored", 4.5f},
      {2048, 9.501f, "tile", 9.5f},             // just within the maximum length
      {2048, 9.499f, nullptr, 0.0f},            // just beyond it
      {128, 15.0f, nullptr, 0.0f},              // the tile nearer is not on the mask
      {0, 100.0f, nullptr, 0.0f},
      {2048, 0.0f, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " max " + std::to_string(c.maxDistance));
    const auto hit = Cast(c.maxDistance, c.mask);
    if (c.expected == nullptr) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->first, c.expected);
    EXPECT_NEAR(hit->second, c.distance, 1e-5f);
  }
}

TEST_F(RaycastTest, ReportsPointNormalColliderAndBody) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.2f, 0.1f, 0}, kVecForward * 3.0f, hit, 100.0f, 2048));
  EXPECT_NEAR(hit.point.x, 0.2f, 1e-5f);
  EXPECT_NEAR(hit.point.y, 0.1f, 1e-5f);
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
  EXPECT_EQ(hit.collider, hit.gameObject().GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // A collider on a child of a body reports that body.
  GameObject& crate = Object("crate", {0, 0, 3});
  Rigidbody& body = crate.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  GameObject& lid = Object("lid", {0, 0, 3}, 11, &crate.transform());
  lid.AddComponent<BoxCollider>();
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit, 100.0f, 2048));
  EXPECT_EQ(&hit.gameObject(), &lid);
  EXPECT_EQ(hit.rigidbody(), &body);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
}

TEST_F(RaycastTest, TriggersAreHitUnlessTheQueryOrTheWorldSaysOtherwise) {
  Box("zone", {0, 0, 2}, kVecOne, 11).SetIsTrigger(true);
  EXPECT_EQ(Cast(100.0f, 2048)->first, "zone");
  EXPECT_EQ(Cast(100.0f, 2048, QueryTriggerInteraction::Ignore)->first, "tile");
  World().SetQueriesHitTriggers(false);
  EXPECT_EQ(Cast(100.0f, 2048)->first, "tile");
  EXPECT_EQ(Cast(100.0f, 2048, QueryTriggerInteraction::Collide)->first, "zone");
}

TEST_F(RaycastTest, ARayThatStartsInsideAColliderPassesOutOfIt) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 10}, kVecForward, hit, 100.0f, kAllLayers));
  EXPECT_EQ(hit.gameObject().Name(), "rock");
  EXPECT_FALSE(Physics::Raycast({0, 0, 10}, kVecForward, 100.0f, 2048));
  EXPECT_FALSE(Physics::Raycast(kVecZero, kVecZero, 100.0f, kAllLayers));  // no direction
}

TEST_F(PhysicsTest, ExactDistancesAndNormalsForEveryShape) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> build;
    Vec3 origin, direction;
    float distance;
    Vec3 normal;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {"sphere", [](GameObject& g) { g.AddComponent<SphereCollider>().SetRadius(2.0f); }, {0, 0, -10}, kVecForward, 8.0f,
       kVecBack},
      {"sphere, off centre", [](GameObject& g) { g.AddComponent<SphereCollider>().SetRadius(2.0f); }, {0, 1, -10},
       kVecForward, 10.0f - std::sqrt(3.0f), SafeNormalize({0, 1, -std::sqrt(3.0f)})},
      {"sphere, scaled by its largest axis",
       [](GameObject& g) {
         g.transform().SetLocalScale({1, 3, 1});
         g.AddComponent<SphereCollider>().SetRadius(1.0f);
       },
       {0, 0, -10}, kVecForward, 7.0f, kVecBack},
      {"sphere, missed", [](GameObject& g) { g.AddComponent<SphereCollider>().SetRadius(2.0f); }, {0, 2.01f, -10},
       kVecForward, -1.0f, kVecZero},
      {"box turned 45 degrees about y, hit on its +x face",
       [](GameObject& g) {
         g.transform().SetRotation(Euler(0, 45, 0));
         g.AddComponent<BoxCollider>().SetSize({2, 2, 2});
       },
       {0.3f, 0, -10}, kVecForward, 10.3f - std::sqrt(2.0f), {s, 0, -s}},
      {"box with its centre offset and scaled",
       [](GameObject& g) {
         g.transform().SetLocalScale({2, 2, 2});
         auto& b = g.AddComponent<BoxCollider>();
         b.SetCenter({0, 0, 1});
         b.SetSize({1, 1, 1});
       },
       {0, 0, -10}, kVecForward, 11.0f, kVecBack},
      {"capsule side (along y)",
       [](GameObject& g) {
         auto& c = g.AddComponent<CapsuleCollider>();
         c.SetRadius(0.5f);
         c.SetHeight(4.0f);
       },
       {0, 1.4f, -10}, kVecForward, 9.5f, kVecBack},
      {"capsule end, from above",
       [](GameObject& g) {
         auto& c = g.AddComponent<CapsuleCollider>();
         c.SetRadius(0.5f);
         c.SetHeight(4.0f);
       },
       {0, 10, 0}, kVecDown, 8.0f, kVecUp},
      {"capsule along x, from its end",
       [](GameObject& g) {
         auto& c = g.AddComponent<CapsuleCollider>();
         c.SetRadius(0.5f);
         c.SetHeight(4.0f);
         c.SetDirection(0);
       },
       {-10, 0, 0}, kVecRight, 8.0f, -kVecRight},
      {"capsule shorter than its width is a sphere",
       [](GameObject& g) {
         auto& c = g.AddComponent<CapsuleCollider>();
         c.SetRadius(1.0f);
         c.SetHeight(0.5f);
       },
       {0, 10, 0}, kVecDown, 9.0f, kVecUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& g = Make("shape");
    c.build(g);
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, c.direction, hit, 100.0f, kAllLayers);
    if (c.distance < 0.0f) {
      EXPECT_FALSE(found);
    } else {
      ASSERT_TRUE(found);
      EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
      EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
      EXPECT_NEAR(glm::length(hit.point - (c.origin + c.direction * c.distance)), 0.0f, 1e-4f);
    }
    DestroyImmediate(g);
  }
}

TEST_F(PhysicsTest, QueriesSeeWhatWasCreatedOrMovedEarlierInTheFrame) {
  // No frame runs in this test: everything happens between two frames.
  BoxCollider& box = Box("box", {0, 0, 10}, kVecOne);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);

  box.transform().SetPosition({0, 0, 6});
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-5f);

  // A reader that clears the shared changed flag (the renderer does) hides nothing from physics.
  box.transform().SetPosition({0, 0, 3});
  box.transform().ClearHasChanged();
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);

  // Moving a parent moves the collider; so does a new size.
  GameObject& parent = Make("parent");
  box.transform().SetParent(&parent.transform());
  parent.transform().SetPosition({0, 0, 4});
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);
  box.SetSize({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-5f);
}

TEST_F(PhysicsTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
  BoxCollider& box = Box("box", {0, 0, 10}, kVecOne);
  box.SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(kVecZero, kVecForward));
  box.SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(kVecZero, kVecForward));
  box.gameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast(kVecZero, kVecForward));
  box.gameObject().SetActive(true);
  EXPECT_TRUE(Physics::Raycast(kVecZero, kVecForward));

  // Destroy takes effect at the end of the frame; until then the collider is there.
  Destroy(box.gameObject());
  EXPECT_TRUE(Physics::Raycast(kVecZero, kVecForward));
  Frames(1);
  EXPECT_FALSE(Physics::Raycast(kVecZero, kVecForward));

  BoxCollider& other = Box("other", {0, 0, 10}, kVecOne);
  DestroyImmediate(other);
  EXPECT_FALSE(Physics::Raycast(kVecZero, kVecForward));
  EXPECT_EQ(World().ColliderCount(), 0u);
}

namespace {

// Probes the world from Awake, the way a tile of a level copy trims its walls.
class AwakeProbe : public Component {
 public:
  static inline std::vector<std::string> seen;
  bool disableOwnCollider = false;

 protected:
  void Awake() override {
    RaycastHit hit;
    seen.push_back(Physics::Raycast(transform().Position() + Vec3(0, 5, 0), kVecDown, hit, 10.0f)
                       ? hit.gameObject().Name()
                       : "nothing");
    if (disableOwnCollider) GetComponent<Collider>()->SetEnabled(false);
  }
};

}  // namespace

TEST_F(PhysicsTest, AGameAwakeSeesTheCollidersOfItsOwnCopy) {
  AwakeProbe::seen.clear();
  // Tile i stands at x = i with its collider at x = i + 1, under the next tile's probe. The
  // middle tile switches its collider off in its Awake, before that collider's OnEnable.
  const Prefab level("Level", [](GameObject& root) {
    for (int i = 0; i < 3; ++i) {
      GameObject& tile = root.GetScene().CreateObject("tile" + std::to_string(i), &root.transform());
      tile.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
      tile.AddComponent<AwakeProbe>().disableOwnCollider = i == 1;
      auto& box = tile.AddComponent<BoxCollider>();
      box.SetCenter({1, 0, 0});
      box.SetSize({0.5f, 1, 1});
    }
  });
  GetScene().Instantiate(level, kVecZero, kQuatIdentity);
  EXPECT_EQ(AwakeProbe::seen, (std::vector<std::string>{"nothing", "tile0", "nothing"}));

  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({2, 5, 0}, kVecDown, hit, 10.0f));  // the switched-off collider
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, kVecDown, hit, 10.0f));
  EXPECT_EQ(hit.gameObject().Name(), "tile2");
  Frames(2);
  EXPECT_FALSE(Physics::Raycast({2, 5, 0}, kVecDown, hit, 10.0f));
}

TEST_F(PhysicsTest, QueriesSeeALayerChangedSinceTheLastStep) {
  // A standalone box and the capsule of a body, both moved to another layer between two steps
  // (as a dying unit's parts are): rays and overlaps go by the new layer at once.
  BoxCollider& box = Box("box", {0, 0, 10}, kVecOne, 9);
  GameObject& walker = Object("walker", {3, 0, 10}, 9);
  walker.AddComponent<CapsuleCollider>();
  walker.AddComponent<Rigidbody>().SetUseGravity(false);
  Steps(2);
  const auto hits = [](Vec3 origin, int layer) { return Physics::Raycast(origin, kVecForward, 100.0f, 1 << layer); };
  const auto overlaps = [&](Vec3 at, int layer) {
    std::vector<Collider*> found;
    World().OverlapSphere(at, 0.2f, 1 << layer, found);
    return found.size();
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int before = round == 0 ? 9 : 12, after = round == 0 ? 12 : 9;
    ASSERT_TRUE(hits({0, 0, 0}, before));
    ASSERT_TRUE(hits({3, 0, 0}, before));
    box.gameObject().SetLayer(after);
    walker.SetLayer(after);
    EXPECT_FALSE(hits({0, 0, 0}, before));
    EXPECT_TRUE(hits({0, 0, 0}, after));
    EXPECT_FALSE(hits({3, 0, 0}, before));
    EXPECT_TRUE(hits({3, 0, 0}, after));
    EXPECT_EQ(overlaps({0, 0, 10}, before), 0u);
    EXPECT_EQ(overlaps({3, 0, 10}, after), 1u);
    Steps(1);
    EXPECT_FALSE(hits({3, 0, 0}, before));
    EXPECT_TRUE(hits({3, 0, 0}, after));
  }
}

// The broadphase keeps each body's box from the start of the step (around where it was and where
// it was heading); a body knocked off its course ends the step outside it, and a body turned by
// hand between steps may stick out of the box it had. Queries find both where they are.
TEST_F(PhysicsTest, QueriesFindBodiesOutsideTheBoxesTheyHadBefore) {
  World().SetGravity(kVecZero);
  Rigidbody& struck = Ball("struck", {0, 0, 0});
  Rigidbody& striker = Ball("striker", {-1.1f, 0, 0});
  striker.SetVelocity({30, 0, 0});
  RaycastHit hit;
  bool moved = false;
  for (int i = 0; i < 5; ++i) {
    Steps(1);
    // Near its leading edge, which leaves the old box first.
    const Vec3 at = struck.transform().Position();
    moved = moved || at.x > 0.3f;
    ASSERT_TRUE(Physics::Raycast(at + Vec3(0.45f, 5, 0), kVecDown, hit, 10.0f)) << "step " << i;
    EXPECT_EQ(hit.collider->gameObject().Name(), "struck") << "step " << i;
    EXPECT_NEAR(hit.point.y, at.y + std::sqrt(0.5f * 0.5f - 0.45f * 0.45f), 1e-3f);
  }
  EXPECT_TRUE(moved) << "the striker never reached the ball";

  // An upright capsule laid down by hand reaches 1.5 from its centre along x, far out of the box
  // it had standing.
  GameObject& pole = Object("pole", {0, 0, 20});
  auto& capsule = pole.AddComponent<CapsuleCollider>();
  capsule.SetRadius(0.2f);
  capsule.SetHeight(3.0f);
  pole.AddComponent<Rigidbody>();
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({1.2f, 5, 20}, kVecDown, hit, 10.0f));
  pole.transform().SetRotation(Quat(glm::radians(Vec3(0, 0, 90))));
  ASSERT_TRUE(Physics::Raycast({1.2f, 5, 20}, kVecDown, hit, 10.0f));
  EXPECT_EQ(hit.collider, &capsule);
}

// A body whose parts sit on different layers is masked part by part; a body of one part, by
// that part's layer as it is now.
TEST_F(PhysicsTest, BodiesAreMaskedByTheLayersOfTheirParts) {
  GameObject& two = Object("two", {0, 0, 10});
  two.AddComponent<Rigidbody>().SetUseGravity(false);
  Object("near", {0, 0, 9}, 7, &two.transform()).AddComponent<BoxCollider>();
  Object("far", {0, 0, 11}, 11, &two.transform()).AddComponent<BoxCollider>();
  GameObject& one = Object("one", {5, 0, 10}, 7);
  one.AddComponent<SphereCollider>();
  one.AddComponent<Rigidbody>().SetUseGravity(false);
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit, 100.0f, 1 << 11));
  EXPECT_EQ(hit.gameObject().Name(), "far");
  ASSERT_TRUE(Physics::Raycast(kVecZero, kVecForward, hit, 100.0f, 1 << 7));
  EXPECT_EQ(hit.gameObject().Name(), "near");
  EXPECT_FALSE(Physics::Raycast({5, 0, 0}, kVecForward, hit, 100.0f, 1 << 11));
  one.SetLayer(11);
  ASSERT_TRUE(Physics::Raycast({5, 0, 0}, kVecForward, hit, 100.0f, 1 << 11));
  EXPECT_EQ(hit.gameObject().Name(), "one");
}

// Rays masked to indexed layers walk a tree of their own: every way a collider comes onto those
// layers, leaves them or moves on them must show in it, and their answers must be those of a
// ray that walks the whole world (one whose mask has an empty layer more).
TEST_F(PhysicsTest, RaysOnIndexedLayersAnswerAsTheWholeWorldDoes) {
  constexpr int kIndexed = (1 << 7) | (1 << 11), kOther = 9;
  struct Lane {
    float x = 0.0f;
    Collider* first = nullptr;  // what the case made first, then what else it needs
    Collider* second = nullptr;
    Rigidbody* body = nullptr;
  };
  struct Case {
    const char* name;
    std::function<void(Lane&)> build;
    std::function<void(Lane&)> change;  // between two steps
    const char* expected;               // what a ray down the lane hits after the change, or ""
    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore;
  };
  const auto box = [this](Lane& l, const char* name, float y, int layer) -> BoxCollider& {
    GameObject& g = Make(name);
    g.SetLayer(layer);
    g.transform().SetPosition({l.x, y, 0});
    auto& b = g.AddComponent<BoxCollider>();
    b.SetSize({1, 0.5f, 1});
    return b;
  };
  const Case cases[] = {
      {"a static box", [&](Lane& l) { l.first = &box(l, "static", 0, 11); }, [](Lane&) {},
       "static"},
      {"a kinematic box moved under the ray",
       [&](Lane& l) {
         l.first = &box(l, "kinematic", 0, 7);
         l.first->transform().SetPosition({l.x + 3, 0, 0});
         l.body = &l.first->gameObject().AddComponent<Rigidbody>();
         l.body->SetIsKinematic(true);
       },
       [](Lane& l) { l.first->transform().SetPosition({l.x, 0, 0}); }, "kinematic"},
      {"a body thrown down, moved by the steps",
       [&](Lane& l) {
         l.first = &box(l, "thrown", 2, 11);
         l.body = &l.first->gameObject().AddComponent<Rigidbody>();
         l.body->SetVelocity({0, -30, 0});
       },
       [](Lane&) {}, "thrown"},
      {"a box moved onto an indexed layer", [&](Lane& l) { l.first = &box(l, "came", 0, kOther); },
       [](Lane& l) { l.first->gameObject().SetLayer(11); }, "came"},
      {"a box moved off the indexed layers, above one that stays",
       [&](Lane& l) {
         l.first = &box(l, "went", 1, 11);
         l.second = &box(l, "below", -1, 7);
       },
       [](Lane& l) { l.first->gameObject().SetLayer(kOther); }, "below"},
      {"a box switched off", [&](Lane& l) { l.first = &box(l, "off", 0, 11); },
       [](Lane& l) { l.first->SetEnabled(false); }, ""},
      {"a box taken away", [&](Lane& l) { l.first = &box(l, "gone", 0, 11); },
       [](Lane& l) { DestroyImmediate(*l.first); }, ""},
      {"a body of two parts, the nearer one on another layer",
       [&](Lane& l) {
         GameObject& root = Make("two parts");
         root.transform().SetPosition({l.x, 0, 0});
         l.body = &root.AddComponent<Rigidbody>();
         l.body->SetUseGravity(false);
         l.first = &box(l, "upper", 1, kOther);
         l.second = &box(l, "lower", -1, 11);
         l.first->transform().SetParent(&root.transform());
         l.second->transform().SetParent(&root.transform());
       },
       [](Lane&) {}, "lower"},
      {"a trigger left out", [&](Lane& l) {
         l.first = &box(l, "trigger", 1, 11);
         l.first->SetIsTrigger(true);
         l.second = &box(l, "solid", -1, 11);
       },
       [](Lane&) {}, "solid"},
      {"a trigger asked for", [&](Lane& l) {
         l.first = &box(l, "trigger", 1, 11);
         l.first->SetIsTrigger(true);
       },
       [](Lane&) {}, "trigger", QueryTriggerInteraction::Collide},
      {"a box made between two steps", [](Lane&) {},
       [&](Lane& l) { l.first = &box(l, "new", 0, 11); }, "new"},
  };
  std::vector<Lane> lanes(std::size(cases));
  for (size_t i = 0; i < lanes.size(); ++i) {
    lanes[i].x = 10.0f * static_cast<float>(i);
    cases[i].build(lanes[i]);
  }
  Steps(2);
  // Indexed once the world already holds them, some kept still long enough to count as static.
  World().IndexLayers(kIndexed);
  EXPECT_EQ(World().IndexedLayers(), kIndexed);
  const auto check = [&](const char* when) {
    for (size_t i = 0; i < lanes.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) + ", " + when);
      const Vec3 from(lanes[i].x, 5, 0);
      RaycastHit indexed, whole;
      const bool hit = World().Raycast(from, kVecDown, indexed, 10.0f, kIndexed, cases[i].triggers);
      const bool wholeHit = World().Raycast(from, kVecDown, whole, 10.0f, kIndexed | (1 << 20), cases[i].triggers);
      ASSERT_EQ(hit, wholeHit);
      ASSERT_EQ(hit, *cases[i].expected != '\0');
      if (!hit) continue;
      EXPECT_EQ(indexed.gameObject().Name(), cases[i].expected);
      EXPECT_EQ(indexed.collider, whole.collider);
      EXPECT_EQ(indexed.distance, whole.distance);
    }
  };
  for (size_t i = 0; i < lanes.size(); ++i) cases[i].change(lanes[i]);
  check("right after the change");
  Steps(1);
  check("a step later");
  Steps(4);
  check("five steps later");
  // Without an index, the same answers from the whole world.
  World().IndexLayers(0);
  check("no longer indexed");
}

// A level's tiles, made row by row on an indexed layer and carried down together, as a level's
// tower tiles sink: their tree is rebuilt as it is first walked and then now and then during the
// carry, not at every step of it, and rays answer as the whole world does before, during and
// after the carry, and once half the tiles are gone.
TEST_F(PhysicsTest, TheIndexedTreeIsRebuiltOnceHalfOfItMoved) {
  constexpr int kIndexed = 1 << 11, kSide = 20;
  World().IndexLayers(kIndexed);
  GameObject& level = Make("level");
  std::vector<GameObject*> tiles;
  for (int i = 0; i < kSide * kSide; ++i) {
    BoxCollider& tile =
        Box("tile " + std::to_string(i), {2.0f * (i % kSide), 0.0f, 2.0f * (i / kSide)}, {1.8f, 1.0f, 1.8f}, 11);
    tile.transform().SetParent(&level.transform());
    tiles.push_back(&tile.gameObject());
  }
  Steps(1);
  const auto agree = [&](const char* when) {
    for (int i = 0; i < kSide * kSide; i += 7) {
      SCOPED_TRACE(std::string(when) + ", tile " + std::to_string(i));
      const Vec3 from(2.0f * (i % kSide) + 0.3f, 50.0f, 2.0f * (i / kSide) - 0.2f);
      RaycastHit indexed, whole;
      const bool hit = World().Raycast(from, kVecDown, indexed, 100.0f, kIndexed, QueryTriggerInteraction::Ignore);
      ASSERT_EQ(hit, World().Raycast(from, kVecDown, whole, 100.0f, kIndexed | (1 << 20), QueryTriggerInteraction::Ignore));
      if (!hit) continue;
      EXPECT_EQ(indexed.collider, whole.collider);
      EXPECT_EQ(indexed.distance, whole.distance);
    }
  };
  agree("as made");
  const uint32_t built = World().LayerTreeRebuilds();
  EXPECT_GT(built, 0u);  // a tree made of 400 new leaves is rebuilt before it is walked

  for (int step = 0; step < 100; ++step) {
    level.transform().SetPosition(level.transform().Position() + Vec3(0.0f, -0.2f, 0.0f));
    Steps(1);
    agree("sinking");
  }
  const uint32_t carried = World().LayerTreeRebuilds() - built;
  EXPECT_GE(carried, 2u);
  EXPECT_LE(carried, 5u);  // two seconds of carry

  for (size_t i = 0; i < tiles.size(); i += 2) DestroyImmediate(*tiles[i]);
  Steps(1);
  agree("half gone");
}
