// The camera component: finding the main camera, and projecting between world points and
// screen pixels (origin bottom-left, y up, z the depth in front of the camera).

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "engine/view/camera.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {
// Checks how `Camera::Main` picks a camera from the scene and how cameras convert points in both
// directions between world and screen. The lookup tests change tags, enabled states and parents,
// then ask again without running a frame. The projection tests rely on the fixture's 540 by 960
// screen, whose centre is pixel (270, 480), and compare results with values worked out by hand or
// from the camera's own matrices. The tolerance is passed explicitly because pixel and world
// values differ in scale.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}  // namespace

class CameraTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    Screen::SetSize(540, 960);
  }
  void TearDown() override {
    // The screen size is static state, so it is put back for tests that expect the defaults.
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    testsupport::RuntimeTest::TearDown();
  }
  Camera& MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
    GameObject& g = Make(name);
    g.SetTag(tag);
    return g.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& ui = MakeCamera("ui camera");
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& off = MakeCamera("disabled", "MainCamera");
  // `off` has the right tag and comes before `main` in the scene, so only its disabled state keeps
  // it from being chosen.
  off.SetEnabled(false);
  Camera& main = MakeCamera("main", "MainCamera");
  EXPECT_EQ(Camera::Main(), &main);
  main.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  off.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &off);
  (void)ui;
}

// The first tagged camera in the walk of the scene (roots in order, an object before its
// children, an object's components in order) wins, however the cameras came to be.
TEST_F(CameraTest, MainIsTheFirstTaggedCameraInSceneOrder) {
  GameObject& first = Make("first root");
  Camera& later = MakeCamera("later root", "MainCamera");
  EXPECT_EQ(Camera::Main(), &later);
  // The child is created after `later` but sits under the first root, which separates scene order
  // from creation order.
  GameObject& child = GetScene().CreateObject("child", &first.transform());
  child.SetTag("MainCamera");
  Camera& under = child.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), &under) << "the first root's child comes before the later root";
  child.transform().SetParent(&later.transform());
  EXPECT_EQ(Camera::Main(), &later) << "an object comes before its children";
  Camera& second = later.gameObject().AddComponent<Camera>();
  later.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &second) << "the object's next camera";
  later.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &later);
  DestroyImmediate(later.gameObject());
  EXPECT_EQ(Camera::Main(), nullptr) << "gone with its object, child and all";
  Camera& again = MakeCamera("new root", "MainCamera");
  EXPECT_EQ(Camera::Main(), &again);
  // Here just the component is destroyed and its tagged object stays, so the lookup has to depend
  // on the camera and not on the tag alone.
  DestroyImmediate(again);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, WorldToScreenPutsTheViewEdgesOnTheScreenEdges) {
  Camera& cam = MakeCamera("main", "MainCamera");
  cam.SetFieldOfView(60.0f);
  // The field of view is vertical: half of 60 degrees gives h = 10 * tan(30°), about 5.77, and the
  // 540:960 aspect gives w of about 3.25.
  const float h = 10.0f * std::tan(glm::radians(30.0f));  // half height of the view 10 ahead
  const float w = h * 540.0f / 960.0f;
  struct Case {
    const char* name;
    Vec3 world;
    Vec3 screen;
  };
  // In the last case the same height at twice the distance covers half as much of the screen: 480
  // + 240 = 720.
  const Case cases[] = {
      {"centre", {0, 0, 10}, {270, 480, 10}},
      {"top edge", {0, h, 10}, {270, 960, 10}},
      {"bottom-left corner", {-w, -h, 10}, {0, 0, 10}},
      {"right edge", {w, 0, 10}, {540, 480, 10}},
      {"halfway up, twice as far", {0, h, 20}, {270, 720, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVecNear(cam.WorldToScreenPoint(c.world), c.screen, 1e-2f);
    ExpectVecNear(cam.ScreenToWorldPoint(c.screen), c.world, 1e-4f);
  }
  // Behind the camera the depth is negative.
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -5}).z, 0.0f);
}

TEST_F(CameraTest, ProjectionsRoundTripFromAnyPoseAndMatchTheRenderersMatrices) {
  struct Case {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
    bool orthographic;
  };
  const Case cases[] = {
      {"overview, looking down", {4, 33, -6}, {60, 0, 0}, 60, false},
      {"turned and tilted", {-3, 5, 12}, {15, 135, 5}, 40, false},
      {"orthographic ui camera", {0, 0, -10}, {0, 0, 0}, 60, true},
  };
  const Vec3 points[] = {{0, 0, 0}, {3, 1, 2}, {-5, 2, 8}, {10, 0, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh runtime per case keeps the previous case's camera out of the scene. The pixel checks
    // below need the 540 by 960 screen to survive this restart.
    Restart();
    Camera& cam = MakeCamera("cam");
    cam.transform().SetPosition(c.position);
    cam.transform().SetEulerAngles(c.euler);
    cam.SetFieldOfView(c.fov);
    cam.SetOrthographic(c.orthographic);
    // The view matrix stands on the right because it is applied to the point first.
    const Mat4 viewProjection = cam.ProjectionMatrix() * cam.ViewMatrix();
    for (Vec3 p : points) {
      const Vec3 screen = cam.WorldToScreenPoint(p);
      // Points at or behind the near plane are skipped, since the near-plane check below can't
      // hold for them.
      if (screen.z <= cam.NearClipPlane()) continue;
      ExpectVecNear(cam.ScreenToWorldPoint(screen), p, 1e-3f);
      const Vec4 clip = viewProjection * Vec4(p, 1.0f);
      const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
      // Normalized coordinates run from -1 to 1, so they are halved and shifted before scaling: 0
      // becomes 0.5 * 540 = 270, the centre column.
      EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 540.0f, screen.x, 1e-2f);
      EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * 960.0f, screen.y, 1e-2f);
      EXPECT_GT(clip.z / clip.w, -1.0f);  // in front of the near plane
    }
  }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera& cam = MakeCamera("ui");
  cam.SetOrthographic(true);
  cam.SetOrthographicSize(5.0f);
  ExpectVecNear(cam.WorldToScreenPoint({0, 5, 3}), {270, 960, 3}, 1e-3f);
  ExpectVecNear(cam.WorldToScreenPoint({0, 5, 30}), {270, 960, 30}, 1e-3f);  // depth does not matter
  // The bottom-right pixel lies half a view width to the right, 5 * 540 / 960 = 2.8125, and half a
  // view height down.
  ExpectVecNear(cam.ScreenToWorldPoint({540, 0, 1}), {5.0f * 540 / 960, -5, 1}, 1e-4f);
}

TEST_F(CameraTest, APointInTheCameraPlaneStaysFinite) {
  Camera& cam = MakeCamera("cam");
  // The depth of this point is 0, so a plain perspective divide would give infinity.
  const Vec3 s = cam.WorldToScreenPoint({1, 0, 0});
  EXPECT_TRUE(std::isfinite(s.x));
  EXPECT_TRUE(std::isfinite(s.y));
  // At depth 0 a perspective view has no extent, so any pixel maps to the camera's own position,
  // here the origin.
  ExpectVecNear(cam.ScreenToWorldPoint({100, 200, 0}), kVecZero, 1e-6f);
}
