// A health bar is hidden by what solid stands between the camera and it (a wall, the sea's
// surface over a sunk bar), never by the shapes of its own unit or tower.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/health_bar.h"
#include "engine/view/camera.h"
#include "render/ui_painter.h"
#include "runtime_fixture.h"

namespace {

using engine::Vec3;

class HealthBarHiding : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::GameObject& eye = Make("Camera");
    eye.transform().SetPosition({0.0f, 10.0f, -10.0f});
    eye.transform().SetEulerAngles({45.0f, 0.0f, 0.0f});
    camera = &eye.AddComponent<engine::Camera>();
  }
  engine::BoxCollider& Solid(engine::GameObject& object, Vec3 at, Vec3 size, bool trigger = false) {
    object.transform().SetPosition(at);
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return box;
  }
  /// A unit: a body collider with its bar above it.
  engine::HealthBar& Unit(Vec3 at, float bodyHeight) {
    engine::GameObject& unit = Make("Unit");
    Solid(unit, at, {0.6f, bodyHeight, 0.6f});
    engine::GameObject& bar = Make("HealthBar", &unit.transform());
    bar.transform().SetLocalPosition({0.0f, 1.2f, 0.0f});
    return bar.AddComponent<engine::HealthBar>();
  }
  engine::Camera* camera = nullptr;
};

TEST_F(HealthBarHiding, OnlyWhatStandsInFrontHidesABar) {
  struct Case {
    const char* what;
    Vec3 unitAt;
    float bodyHeight;  // 4: the bar sits inside its own body's box
    bool wall;    // a wall between the camera and the unit
    bool sea;     // a sea surface at y = 0 over the whole scene
    bool trigger; // the wall is only a trigger volume
    bool hidden;
  };
  const Case cases[] = {
      {"in the open", {0, 0.8f, 0}, 1.6f, false, false, false, false},
      {"inside its own body's shape", {0, 0.8f, 0}, 4.0f, false, false, false, false},
      {"behind a wall", {0, 0.8f, 0}, 1.6f, true, false, false, true},
      {"behind a trigger volume", {0, 0.8f, 0}, 1.6f, true, false, true, false},
      {"afloat above the sea", {0, 0.8f, 0}, 1.6f, false, true, false, false},
      {"sunk under the sea", {0, -4.0f, 0}, 1.6f, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HealthBar& bar = Unit(c.unitAt, c.bodyHeight);
    engine::GameObject* wall = nullptr;
    engine::GameObject* sea = nullptr;
    if (c.wall) Solid(*(wall = &Make("Wall")), {0.0f, 3.0f, -4.0f}, {4.0f, 4.0f, 0.5f}, c.trigger);
    if (c.sea) Solid(*(sea = &Make("Sea")), {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f});
    Frames(1);  // the colliders are in the physics world
    EXPECT_EQ(render::HealthBarHidden(*camera, bar), c.hidden);
    engine::DestroyImmediate(bar.transform().Parent()->gameObject());
    if (wall != nullptr) engine::DestroyImmediate(*wall);
    if (sea != nullptr) engine::DestroyImmediate(*sea);
    Frames(1);
  }
}

}  // namespace
