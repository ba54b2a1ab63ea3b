// Setting a world pose in one call: the same local pose as setting its position and then its
// rotation, under any parent, and every object below told of the move.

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

}  // namespace
