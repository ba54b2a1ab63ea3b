// Setting a world pose in one call: the same local pose as setting its position and then its
// rotation, under any parent, and every object below told of the move. A move reaches below only
// as far as it must (cached poses, listeners): what is below still shows every move of its
// parents, in its pose, its change count, its listener and the way back from world to local.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {

struct CountingListener : Transform::ChangeListener {
  int calls = 0;
  void TransformChanged(Transform&) override { ++calls; }
};

class TransformTest : public testsupport::RuntimeTest {};

TEST_F(TransformTest, PositionAndRotationTogetherAsOneAfterTheOther) {
  struct Case {
    const char* name;
    bool parented;
    Vec3 parentPosition;
    Vec3 parentAngles;
    Vec3 parentScale;
  };
  const Case cases[] = {
      {"at the root", false, {}, {}, {1, 1, 1}},
      {"under a moved, turned parent", true, {3, -2, 7}, {10, 75, -30}, {1, 1, 1}},
      {"under a scaled parent", true, {-1, 4, 0}, {0, -120, 15}, {2, 0.5f, 3}},
  };
  const Vec3 position{5, 1, -4};
  const Quat rotation = Euler(20, -35, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& parent = Make("parent");
    parent.transform().SetPosition(c.parentPosition);
    parent.transform().SetEulerAngles(c.parentAngles);
    parent.transform().SetLocalScale(c.parentScale);
    Transform* under = c.parented ? &parent.transform() : nullptr;
    Transform& together = Make("together", under).transform();
    Transform& apart = Make("apart", under).transform();
    Transform& below = Make("below", &together).transform();
    below.SetLocalPosition({0, 1, 0});
    (void)below.Position();  // read, so that it is clean before the move
    CountingListener told;
    below.SetListener(&told);
    const uint64_t before = together.ChangeCount(), belowBefore = below.ChangeCount();

    together.SetPositionAndRotation(position, rotation);
    apart.SetPosition(position);
    apart.SetRotation(rotation);

    EXPECT_EQ(together.LocalPosition(), apart.LocalPosition());
    EXPECT_EQ(together.LocalRotation(), apart.LocalRotation());
    EXPECT_NEAR(glm::distance(together.Position(), position), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(together.Rotation(), rotation)), 1.0f, 1e-5f);
    EXPECT_GT(together.ChangeCount(), before);
    EXPECT_GT(below.ChangeCount(), belowBefore);
    EXPECT_EQ(told.calls, 1);
    EXPECT_NEAR(glm::distance(below.Position(), together.TransformPoint({0, 1, 0})), 0.0f, 1e-5f);
    below.SetListener(nullptr);
  }
}

// The listener's own write of a pose (the physics write-back): the same local pose as the plain
// call, every count up, those below told, only that listener left out.
TEST_F(TransformTest, AListenersOwnWriteTellsThoseBelowButNotIt) {
  for (bool parented : {false, true}) {
    SCOPED_TRACE(parented ? "under a turned parent" : "at the root");
    GameObject& parent = Make("parent");
    parent.transform().SetPosition({2, 0, -1});
    parent.transform().SetEulerAngles({0, 40, 10});
    Transform* under = parented ? &parent.transform() : nullptr;
    Transform& quiet = Make("quiet", under).transform();
    Transform& plain = Make("plain", under).transform();
    Transform& below = Make("below", &quiet).transform();
    CountingListener own, told;
    quiet.SetListener(&own);
    below.SetListener(&told);
    const uint64_t before = quiet.ChangeCount(), belowBefore = below.ChangeCount();
    const uint64_t global = Transform::GlobalChangeCount();
    quiet.ClearHasChanged();

    const Vec3 position{1, 3, -2};
    const Quat rotation = Euler(15, 70, -5);
    quiet.SetPositionAndRotationAsListener(position, rotation);
    plain.SetPositionAndRotation(position, rotation);

    EXPECT_EQ(quiet.LocalPosition(), plain.LocalPosition());
    EXPECT_EQ(quiet.LocalRotation(), plain.LocalRotation());
    EXPECT_EQ(own.calls, 0);
    EXPECT_EQ(told.calls, 1);
    EXPECT_GT(quiet.ChangeCount(), before);
    EXPECT_GT(below.ChangeCount(), belowBefore);
    EXPECT_GT(Transform::GlobalChangeCount(), global);
    EXPECT_TRUE(quiet.HasChanged());
    // Any other write still tells it.
    quiet.SetLocalPosition({0, 0, 0});
    EXPECT_EQ(own.calls, 1);
    EXPECT_EQ(told.calls, 2);
    quiet.SetListener(nullptr);
    below.SetListener(nullptr);
  }
}

// The count of moves of listened transforms: up for every move that reaches one (its own, one
// through a parent, the listener's own write) and for a listener set or taken off; still for
// moves where no listener is, on or below the moved transform.
TEST_F(TransformTest, TheListenedCountGoesUpOnlyWhereAListenerIs) {
  Transform& root = Make("root").transform();
  Transform& followed = Make("followed", &root).transform();
  Transform& beside = Make("beside", &root).transform();
  Transform& alone = Make("alone").transform();
  CountingListener told;
  struct Step {
    const char* name;
    std::function<void()> apply;
    bool counts;
    bool moves = true;  // a pose changes: the count of every move goes up
  };
  const Step steps[] = {
      {"a listener set", [&] { followed.SetListener(&told); }, true, false},
      {"the listened one moved", [&] { followed.SetLocalPosition({1, 0, 0}); }, true},
      {"its parent moved", [&] { root.SetPosition({0, 2, 0}); }, true},
      {"its listener's own write", [&] { followed.SetPositionAndRotationAsListener({3, 0, 0}, kQuatIdentity); }, true},
      {"a sibling moved", [&] { beside.SetLocalPosition({0, 0, 5}); }, false},
      {"an object elsewhere moved", [&] { alone.SetPosition({7, 0, 0}); }, false},
      {"an object elsewhere turned", [&] { alone.SetEulerAngles({0, 30, 0}); }, false},
      {"the same listener set again", [&] { followed.SetListener(&told); }, false, false},
      {"the listener taken off", [&] { followed.SetListener(nullptr); }, true, false},
      {"the one no longer listened moved", [&] { followed.SetLocalPosition({0, 1, 0}); }, false},
      {"its parent moved with nothing listened below", [&] { root.SetPosition({0, 0, 0}); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const uint64_t before = Transform::ListenedChangeCount(), global = Transform::GlobalChangeCount();
    step.apply();
    if (step.counts) {
      EXPECT_GT(Transform::ListenedChangeCount(), before);
    } else {
      EXPECT_EQ(Transform::ListenedChangeCount(), before);
    }
    if (step.moves) {
      EXPECT_GT(Transform::GlobalChangeCount(), global);
    }
  }
}

// A chain root > a > b > c, moved at every level and reparented, with nobody reading the poses
// in between: every read pose is the one a fresh computation gives, every change count went up
// since the last look, every listener was told of every move.
TEST_F(TransformTest, WhatIsBelowShowsEveryMoveOfItsParentsUnreadInBetween) {
  Transform& root = Make("root").transform();
  Transform& a = Make("a", &root).transform();
  Transform& b = Make("b", &a).transform();
  Transform& c = Make("c", &b).transform();
  Transform& d = Make("d", &b).transform();  // no listener on its branch
  Transform& far = Make("far").transform();
  Transform& other = Make("other", &far).transform();
  a.SetLocalPosition({1, 0, 0});
  b.SetLocalPosition({0, 2, 0});
  c.SetLocalPosition({0, 0, 3});
  d.SetLocalPosition({0, 4, 0});
  b.SetLocalEulerAngles({0, 90, 0});
  (void)c.Position();  // all clean
  (void)d.Position();
  CountingListener toldC;
  c.SetListener(&toldC);

  // A pose computed from the local poses, as a fresh object would.
  auto expected = [&](Transform& of) {
    Mat4 m(1.0f);
    std::vector<Transform*> chain;
    for (Transform* t = &of; t != nullptr; t = t->Parent()) chain.insert(chain.begin(), t);
    for (Transform* t : chain) m = m * Trs(t->LocalPosition(), t->LocalRotation(), t->LocalScale());
    return Vec3(m[3]);
  };
  struct Move {
    const char* name;
    std::function<void()> apply;
    bool reachesC;
    bool readAfter = true;  // else the next move comes with the poses below still unread
  };
  const Move moves[] = {
      {"root moved", [&] { root.SetPosition({5, 0, 0}); }, true},
      {"root moved again", [&] { root.SetPosition({5, 1, 0}); }, true, false},
      {"a turned", [&] { a.SetLocalEulerAngles({0, 0, 30}); }, true},
      {"root scaled", [&] { root.SetLocalScale({2, 2, 2}); }, true},
      {"a moved", [&] { a.SetLocalPosition({-1, 0, 4}); }, true},
      {"b put under another", [&] { b.SetParent(&other, false); }, true},
      {"the other moved", [&] { other.SetPosition({0, -7, 0}); }, true, false},
      {"the other's parent moved", [&] { far.SetPosition({4, 0, 0}); }, true},
      {"root moved after b left", [&] { root.SetPosition({9, 9, 9}); }, false},
      {"b back under a", [&] { b.SetParent(&a, false); }, true},
      {"root moved with b back", [&] { root.SetPosition({0, 0, 0}); }, true},
  };
  uint64_t seen = c.ChangeCount();
  int told = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    m.apply();
    if (m.reachesC) {
      EXPECT_GT(c.ChangeCount(), seen);
      ++told;
    } else {
      EXPECT_EQ(c.ChangeCount(), seen);
    }
    EXPECT_EQ(toldC.calls, told);
    seen = c.ChangeCount();
    if (!m.readAfter) continue;
    EXPECT_NEAR(glm::distance(c.Position(), expected(c)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(d.Position(), expected(d)), 0.0f, 1e-4f);
    // World to local through the parent, asked after every move (it keeps its inverse).
    EXPECT_NEAR(glm::distance(b.InverseTransformPoint(c.Position()), c.LocalPosition()), 0.0f, 1e-4f);
  }
  // Moved twice, read once at the end.
  root.SetPosition({1, 2, 3});
  root.SetPosition({3, 2, 1});
  EXPECT_EQ(toldC.calls, told + 2);
  EXPECT_NEAR(glm::distance(c.Position(), expected(c)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(d.Position(), expected(d)), 0.0f, 1e-4f);
  // Without any listener below, a read pose is still dropped by the next move above it.
  c.SetListener(nullptr);
  a.SetLocalPosition({2, 2, 2});
  EXPECT_NEAR(glm::distance(d.Position(), expected(d)), 0.0f, 1e-4f);
  root.SetPosition({-3, 0, 0});
  EXPECT_NEAR(glm::distance(c.Position(), expected(c)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(d.Position(), expected(d)), 0.0f, 1e-4f);
}

// The changed flag is per reader of it: cleared, it shows the next move, also one of a parent.
TEST_F(TransformTest, ChangedFlagShowsMovesSinceItWasCleared) {
  Transform& parent = Make("parent").transform();
  Transform& child = Make("child", &parent).transform();
  EXPECT_TRUE(child.HasChanged());  // new
  child.ClearHasChanged();
  EXPECT_FALSE(child.HasChanged());
  parent.SetPosition({1, 0, 0});
  EXPECT_TRUE(child.HasChanged());
  child.ClearHasChanged();
  parent.SetPosition({2, 0, 0});  // the child's cache was dropped already, unread
  EXPECT_TRUE(child.HasChanged());
  EXPECT_TRUE(parent.HasChanged());
}

}  // namespace
