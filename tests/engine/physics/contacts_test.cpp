// Trigger enter / exit and collision enter calls.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/collision.h"
#include "engine/physics/contact_receiver.h"
#include "engine/physics/physics.h"
#include "physics_fixture.h"

using namespace engine;
using physicstest::PhysicsTest;

namespace {

// Writes "<own object>: enter <other object>" lines to one shared log.
class Recorder : public Component, public ContactReceiver {
 public:
  explicit Recorder(std::vector<std::string>* log) : _log(log) {}
  void OnTriggerEnter(Collider& other) override { Write("enter", other.gameObject().Name()); }
  void OnTriggerExit(Collider& other) override { Write("exit", other.gameObject().Name()); }
  void OnCollisionEnter(const Collision& c) override {
    Write("hit", c.gameObject().Name());
    lastCollision = c;
  }
  Collision lastCollision;

 private:
  void Write(const char* what, const std::string& other) {
    _log->push_back(gameObject().Name() + ": " + what + " " + other);
  }
  std::vector<std::string>* _log;
};

// The marker the units look for.
class Water : public Component {};

class ContactsTest : public PhysicsTest {
 protected:
  std::vector<std::string> log;

  /// A static trigger box two units wide around x = 0.
  BoxCollider& Zone() {
    BoxCollider& zone = Box("zone", kVecZero, {2, 2, 2});
    zone.SetIsTrigger(true);
    zone.gameObject().AddComponent<Recorder>(&log);
    return zone;
  }
  /// A kinematic box, moved by hand.
  GameObject& Mover(Vec3 at) {
    GameObject& g = Object("mover", at);
    g.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    g.AddComponent<Rigidbody>().SetIsKinematic(true);
    g.AddComponent<Recorder>(&log);
    return g;
  }
  /// Moves `g` along x to `x`, a tenth of a unit per frame, unless it is destroyed on the way.
  void WalkTo(GameObject& g, float x) {
    const Handle<GameObject> walker(&g);
    while (walker && std::abs(walker->transform().Position().x - x) > 1e-4f) {
      const float step = std::clamp(x - walker->transform().Position().x, -0.1f, 0.1f);
      walker->transform().Translate({step, 0, 0});
      Frames(1);
    }
    Frames(2);
  }
};

}  // namespace

TEST_F(ContactsTest, EveryCrossingGivesOneEnterAndOneExitToBothSides) {
  Zone();
  GameObject& mover = Mover({-4, 0, 0});
  WalkTo(mover, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: enter mover", "mover: enter zone", "zone: exit mover",
                                           "mover: exit zone"}));
  log.clear();
  WalkTo(mover, -4);
  WalkTo(mover, 0);  // and stays inside
  EXPECT_EQ(log, (std::vector<std::string>{"zone: enter mover", "mover: enter zone", "zone: exit mover",
                                           "mover: exit zone", "zone: enter mover", "mover: enter zone"}));
  log.clear();
  Frames(30);
  EXPECT_TRUE(log.empty());
}

TEST_F(ContactsTest, ADynamicBodyFallsThroughATriggerAndIsSeenOnItsWay) {
  Zone();
  Rigidbody& ball = Ball("ball", {0, 3, 0}, 0.25f);
  Seconds(2);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: enter ball", "zone: exit ball"}));
  EXPECT_LT(ball.transform().Position().y, -5.0f);
}

TEST_F(ContactsTest, ABodyDestroyedOrDisabledInsideStillLeaves) {
  Zone();
  GameObject& mover = Mover({-4, 0, 0});
  WalkTo(mover, 0);
  ASSERT_EQ(log.size(), 2u);
  log.clear();

  // Disabling the collider ends the stay at once; only the side that stays is told.
  mover.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: exit mover"}));
  log.clear();
  mover.GetComponent<Collider>()->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: enter mover", "mover: enter zone"}));
  log.clear();

  // Destroy: still inside until the end of the frame, then one exit.
  Destroy(mover);
  EXPECT_TRUE(log.empty());
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: exit mover"}));
  log.clear();
  Frames(10);
  EXPECT_TRUE(log.empty());

  // Destroyed at once, and a body that leaves its collider behind.
  GameObject& other = Mover({0, 0, 0});
  Frames(2);
  log.clear();
  DestroyImmediate(other);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: exit mover"}));
  log.clear();
  GameObject& third = Mover({0, 0, 0});
  Frames(2);
  log.clear();
  DestroyImmediate(*third.GetComponent<Rigidbody>());
  EXPECT_EQ(log, (std::vector<std::string>{"zone: exit mover"}));
  log.clear();
  Frames(10);  // a static collider in a static trigger: nothing more
  EXPECT_TRUE(log.empty());
}

TEST_F(ContactsTest, CallsGoToTheCollidersObjectAndItsBodysObject) {
  Zone();
  GameObject& unit = Object("unit", {-4, 0, 0});
  unit.AddComponent<Rigidbody>().SetIsKinematic(true);
  unit.AddComponent<Recorder>(&log);
  GameObject& part = Object("part", {-4, 0, 0}, 0, &unit.transform());
  part.AddComponent<SphereCollider>().SetRadius(0.25f);
  part.AddComponent<Recorder>(&log);
  WalkTo(unit, -0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"zone: enter part", "part: enter zone", "unit: enter zone"}));
}

TEST_F(ContactsTest, ATriggerOnABodyMovesWithItAndSensesStaticColliders) {
  Box("wall", {0, 0, 0}, kVecOne).gameObject().AddComponent<Recorder>(&log);
  GameObject& unit = Mover({-4, 0, 0});
  GameObject& sensor = Object("sensor", {-4, 0, 0}, 0, &unit.transform());
  sensor.AddComponent<SphereCollider>().SetIsTrigger(true);
  WalkTo(unit, -0.5f);
  // Not with the body's own box, which it overlaps all along.
  EXPECT_EQ(log, (std::vector<std::string>{"wall: enter sensor", "mover: enter wall"}));
  log.clear();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-0.9f, 5, 0}, kVecDown, hit));
  EXPECT_EQ(&hit.gameObject(), &sensor);
  EXPECT_EQ(hit.rigidbody(), unit.GetComponent<Rigidbody>());
  WalkTo(unit, -4.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"wall: exit sensor", "mover: exit wall"}));
}

TEST_F(ContactsTest, NothingIsReportedBetweenStaticColliders) {
  Zone();
  Box("wall", {0.5f, 0, 0}, kVecOne).gameObject().AddComponent<Recorder>(&log);
  GameObject& sleeper = Mover({0, 0, 0});
  DestroyImmediate(*sleeper.GetComponent<Rigidbody>());
  Frames(10);
  EXPECT_TRUE(log.empty());
}

TEST_F(ContactsTest, CollisionEnterComesOnceWhenABodyTouchesAMarkedCollider) {
  BoxCollider& water = Box("water", {0, -0.5f, 0}, {10, 1, 10});
  water.gameObject().AddComponent<Water>();
  water.gameObject().AddComponent<Recorder>(&log);
  Box("bridge", {20, -0.5f, 0}, {10, 1, 10});

  // What a unit does: it dies when its body touches water.
  struct Unit : Component, ContactReceiver {
    int deaths = 0, touches = 0;
    void OnCollisionEnter(const Collision& c) override {
      ++touches;
      if (c.gameObject().GetComponent<Water>() != nullptr) ++deaths;
    }
  };
  Rigidbody& sinker = Ball("sinker", {0, 2, 0});
  Unit& drowned = sinker.gameObject().AddComponent<Unit>();
  Rigidbody& walker = Ball("walker", {20, 2, 0});
  Unit& safe = walker.gameObject().AddComponent<Unit>();
  Seconds(3);
  EXPECT_EQ(drowned.touches, 1);
  EXPECT_EQ(drowned.deaths, 1);
  EXPECT_EQ(safe.touches, 1);
  EXPECT_EQ(safe.deaths, 0);

  // The static side hears of it too, with a normal pointing from the ball toward it.
  ASSERT_EQ(log, (std::vector<std::string>{"water: hit sinker"}));
  const Collision& c = water.gameObject().GetComponent<Recorder>()->lastCollision;
  EXPECT_EQ(c.rigidbody, &sinker);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_LT(c.impulse.y, 0.0f);  // the ball pushed the water down
}

TEST_F(ContactsTest, AReceiverMayDestroyWhatItTouches) {
  Zone();
  struct Eater : Component, ContactReceiver {
    void OnTriggerEnter(Collider& other) override { DestroyImmediate(other.gameObject()); }
  };
  GetScene().Find("zone")->AddComponent<Eater>();
  GameObject& a = Mover({-4, 0, 0});
  WalkTo(a, 0);
  EXPECT_EQ(GetScene().Find("mover"), nullptr);
  // The zone heard of it coming and going; the eaten side of the pair heard nothing after.
  EXPECT_EQ(log, (std::vector<std::string>{"zone: enter mover", "zone: exit mover"}));
}

TEST_F(ContactsTest, PairsBegunInOneStepEachGetTheirOwnPointsMirroredOnTheOtherSide) {
  // Three balls land on the floor in the same step, far apart: each collision carries the points
  // of its own pair only, and the floor's side the same points with the normal turned round.
  struct Hits : Component, ContactReceiver {
    std::vector<Collision> got;
    void OnCollisionEnter(const Collision& c) override { got.push_back(c); }
  };
  Hits& floor = Box("floor", {0, -0.5f, 0}, {40, 1, 10}).gameObject().AddComponent<Hits>();
  const float xs[] = {-10.0f, 0.0f, 10.0f};
  std::vector<Hits*> balls;
  for (float x : xs) balls.push_back(&Ball("ball", {x, 1.0f, 0}).gameObject().AddComponent<Hits>());
  Seconds(2);
  ASSERT_EQ(floor.got.size(), 3u);
  for (size_t i = 0; i < balls.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(balls[i]->got.size(), 1u);
    const Collision& mine = balls[i]->got[0];
    ASSERT_FALSE(mine.contacts.empty());
    for (const ContactPoint& p : mine.contacts) {
      EXPECT_NEAR(p.point.x, xs[i], 0.1f);  // under this ball, not another
      EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // toward the ball
    }
    // The floor's record of the same pair: same points, normals the other way.
    const Rigidbody* body = balls[i]->GetComponent<Rigidbody>();
    const Collision* theirs = nullptr;
    for (const Collision& c : floor.got)
      if (c.rigidbody == body) theirs = &c;
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(theirs->contacts.size(), mine.contacts.size());
    for (size_t k = 0; k < mine.contacts.size(); ++k) {
      EXPECT_EQ(theirs->contacts[k].point, mine.contacts[k].point);
      EXPECT_EQ(theirs->contacts[k].normal, -mine.contacts[k].normal);
    }
  }
}

TEST_F(ContactsTest, EveryReceiverOfAnObjectHearsOfTheTouchHoweverManyItHas) {
  struct Counter : Component, ContactReceiver {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
  };
  Zone();
  GameObject& mover = Mover({-4, 0, 0});
  std::vector<Counter*> counters;
  for (int i = 0; i < 11; ++i) counters.push_back(&mover.AddComponent<Counter>());
  WalkTo(mover, 0);
  for (const Counter* c : counters) EXPECT_EQ(c->enters, 1);
}

// A level's worth of static colliders joining between two steps goes into the broadphase as one
// batch. Whatever stands in it already, without moving, and whatever comes later, still meets it.
TEST_F(ContactsTest, StaticCollidersJoiningTogetherMeetWhatStandsAmongThemAndWhatComesLater) {
  enum class Standing { Mover, Sensor, Nothing };
  struct Case {
    const char* name;
    Standing standing;  // made before the colliders, at the origin, and never moved
    std::vector<std::string> expected;  // in any order
  };
  const Case cases[] = {
      {"a kinematic body", Standing::Mover, {"mover: enter zone", "zone: enter mover"}},
      {"a trigger following a body without solid colliders", Standing::Sensor,
       {"post: enter sensor", "sensor: enter post", "sensor: enter zone", "zone: enter sensor"}},
      {"nothing: a kinematic body walks in later", Standing::Nothing, {"mover: enter zone", "zone: enter mover"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    if (c.standing == Standing::Mover) Mover(kVecZero);
    if (c.standing == Standing::Sensor) {
      GameObject& g = Object("sensor", kVecZero);
      g.AddComponent<Rigidbody>().SetIsKinematic(true);
      auto& sphere = g.AddComponent<SphereCollider>();
      sphere.SetRadius(0.25f);
      sphere.SetIsTrigger(true);
      g.AddComponent<Recorder>(&log);
    }
    Steps(2);
    // A field of floor tiles below the origin, a trigger zone and a solid post around it.
    GameObject& field = Object("field", kVecZero);
    for (int x = -5; x <= 5; ++x)
      for (int z = -5; z <= 5; ++z) {
        GameObject& tile = Object("tile", {x * 1.0f, -1.0f, z * 1.0f}, 0, &field.transform());
        tile.AddComponent<BoxCollider>().SetSize({1.0f, 1.0f, 1.0f});
      }
    GameObject& zone = Object("zone", kVecZero, 0, &field.transform());
    auto& volume = zone.AddComponent<BoxCollider>();
    volume.SetSize({2, 2, 2});
    volume.SetIsTrigger(true);
    zone.AddComponent<Recorder>(&log);
    GameObject& post = Object("post", kVecZero, 0, &field.transform());
    post.AddComponent<BoxCollider>().SetSize({0.2f, 2.0f, 0.2f});
    post.AddComponent<Recorder>(&log);
    if (c.standing != Standing::Nothing) {
      Steps(3);
    } else {
      WalkTo(Mover({-4, 0, 0}), 0.0f);
    }
    std::sort(log.begin(), log.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(log, expected);
    // The field is where it was built: a ray finds a tile at its edge and nothing beyond it.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({5, 5, 5}, kVecDown, hit, 10.0f));
    EXPECT_FALSE(Physics::Raycast({6.2f, 5, 5}, kVecDown, hit, 10.0f));
    // And where it was moved to, all of it at once.
    field.transform().SetPosition({40, 0, 0});
    EXPECT_TRUE(Physics::Raycast({45, 5, 5}, kVecDown, hit, 10.0f));
    EXPECT_FALSE(Physics::Raycast({5, 5, 5}, kVecDown, hit, 10.0f));
    DestroyImmediate(field);
    if (GameObject* mover = GetScene().Find("mover")) DestroyImmediate(*mover);
    if (GameObject* sensor = GetScene().Find("sensor")) DestroyImmediate(*sensor);
    Steps(1);
  }
}
