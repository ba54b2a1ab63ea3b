// The camera system: which virtual camera is live after priority changes, and how the main
// camera blends to it.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/view/camera.h"
#include "engine/view/camera_brain.h"
#include "engine/view/virtual_camera.h"
#include "runtime_fixture.h"

using namespace engine;

namespace {
// Drives a `CameraBrain` on the main camera through small sets of virtual cameras and checks which
// one is live and where the real camera ends up. A test changes priorities, enabled states or
// transforms, then runs frames, and the brain applies the result to the `Camera` beside it. Frames
// last a sixtieth of a second here, and the frame that notices a change counts as progress 0, so a
// blend of two seconds ends 120 frames after that one. Vectors are compared per component with a
// tolerance because blended poses carry rounding error.
void ExpectVecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}  // namespace

class CameraBrainTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    testsupport::RuntimeTest::SetUp();
    GameObject& g = Make("Main Camera");
    g.SetTag("MainCamera");
    camera = &g.AddComponent<Camera>();
    brain = &g.AddComponent<CameraBrain>();
  }
  // The priority, position and field of view are all set before another frame runs, so the brain
  // first meets the new camera in its final state.
  VirtualCamera& Virtual(const std::string& name, int priority, Vec3 position, float fov = 60.0f) {
    auto& v = Make(name).AddComponent<VirtualCamera>();
    v.SetPriority(priority);
    v.transform().SetPosition(position);
    v.SetFieldOfView(fov);
    return v;
  }
  Vec3 CameraPosition() const { return camera->transform().Position(); }
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(CameraBrainTest, HighestPriorityIsLiveAndTiesGoToTheOneEnabledLast) {
  VirtualCamera& level = Virtual("level", 3, {0, 33, 0});
  VirtualCamera& high = Virtual("high", 0, {0, 20, -10});
  VirtualCamera& standard = Virtual("standard", 1, {0, 12, -8});
  struct Step {
    const char* name;
    std::function<void()> change;
    VirtualCamera* expected;
  };
  const Step steps[] = {
      {"overview at the start", [] {}, &level},
      {"game start lowers the overview", [&] { level.SetPriority(0); }, &standard},
      {"near a shop", [&] { high.SetPriority(1), standard.SetPriority(0); }, &high},
      {"away from the shop", [&] { high.SetPriority(0), standard.SetPriority(1); }, &standard},
      {"a tie: the one enabled last wins", [&] { high.SetPriority(1), high.SetEnabled(false), high.SetEnabled(true); },
       &high},
      {"priority changes alone do not break ties", [&] { standard.SetPriority(2), standard.SetPriority(1); }, &high},
      {"the live one disabled", [&] { high.SetEnabled(false); }, &standard},
      {"its object deactivated", [&] { standard.gameObject().SetActive(false); }, &level},
      {"destroyed", [&] { DestroyImmediate(level.gameObject()); }, nullptr},
  };
  // The steps build on one another and can't be reordered: the tie, for example, needs `standard`
  // still at priority 1 from the step before it.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), s.expected);
  }
}

TEST_F(CameraBrainTest, FirstLiveCameraIsACutThenChangesBlendWithEaseInOut) {
  VirtualCamera& a = Virtual("a", 1, {0, 10, 0}, 40.0f);
  a.transform().SetEulerAngles({90, 0, 0});
  Frames(1);
  // Exact equality is possible because a cut copies the pose with no interpolation.
  EXPECT_EQ(CameraPosition(), Vec3(0, 10, 0));
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(camera->FieldOfView(), 40.0f);

  VirtualCamera& b = Virtual("b", 2, {20, 10, 0}, 60.0f);
  b.transform().SetEulerAngles({30, 0, 0});
  Frames(1);  // the change: progress 0
  EXPECT_TRUE(brain->IsBlending());
  ExpectVecNear(CameraPosition(), {0, 10, 0});
  Frames(30);  // 0.5 s of 2: eased 0.15625
  EXPECT_NEAR(brain->BlendWeight(), 0.15625f, 1e-4f);
  ExpectVecNear(CameraPosition(), {20 * 0.15625f, 10, 0}, 1e-3f);
  Frames(30);  // halfway in time is halfway in space
  ExpectVecNear(CameraPosition(), {10, 10, 0}, 1e-3f);
  EXPECT_NEAR(camera->FieldOfView(), 50.0f, 1e-3f);
  // Halfway between pitches of 90 and 30 degrees is 60.
  EXPECT_NEAR(camera->transform().EulerAngles().x, 60.0f, 1e-2f);
  Frames(59);
  // 119 of the 120 frames have passed, so the blend must still be running; the next frame ends it.
  EXPECT_TRUE(brain->IsBlending());
  Frames(1);  // two seconds after the change
  EXPECT_FALSE(brain->IsBlending());
  ExpectVecNear(CameraPosition(), {20, 10, 0}, 1e-5f);
  EXPECT_EQ(camera->FieldOfView(), 60.0f);
}

TEST_F(CameraBrainTest, AChangeDuringABlendStartsFromWhereTheBlendGot) {
  Virtual("a", 1, {0, 0, 0});
  Frames(1);
  VirtualCamera& b = Virtual("b", 2, {10, 0, 0});
  Frames(61);  // halfway to b
  const Vec3 midway = CameraPosition();
  ExpectVecNear(midway, {5, 0, 0}, 1e-3f);
  b.SetPriority(0);  // back to a
  Frames(1);
  ExpectVecNear(CameraPosition(), midway, 1e-4f);  // no jump
  Frames(60);
  // The new blend runs from x = 5 to x = 0 and takes the full two seconds again, even though the
  // distance is half as long. After 60 frames it is halfway, at 2.5.
  ExpectVecNear(CameraPosition(), {2.5f, 0, 0}, 1e-3f);
  Frames(60);
  ExpectVecNear(CameraPosition(), {0, 0, 0}, 1e-5f);
}

TEST_F(CameraBrainTest, FollowTargetWithOffsetAlsoDuringABlend) {
  GameObject& player = Make("player");
  VirtualCamera& standard = Virtual("standard", 1, {});
  standard.SetFollow(&player.transform());
  standard.SetFollowOffset({0, 12, -8});
  Frames(1);
  ExpectVecNear(CameraPosition(), {0, 12, -8});
  player.transform().SetPosition({3, 0, 4});
  Frames(1);
  ExpectVecNear(CameraPosition(), {3, 12, -4});
  ExpectVecNear(standard.transform().Position(), {3, 12, -4});

  // Leaving a following camera: the blend starts from where that camera is each frame.
  VirtualCamera& overview = Virtual("overview", 5, {3, 33, -4});
  Frames(1);
  player.transform().SetPosition({13, 0, 4});
  // The player's move shifts `standard` from (3, 12, -4) to (13, 12, -4) while it is being left. A
  // start pose frozen at the change would keep x at 3; the live one gives (13 + 3) / 2 = 8.
  Frames(60);
  ExpectVecNear(CameraPosition(), {8, 22.5f, -4}, 1e-3f);  // halfway between (13,12,-4) and (3,33,-4)

  // A destroyed target leaves the camera where it was.
  DestroyImmediate(player);
  Frames(1);
  EXPECT_EQ(standard.Follow(), nullptr);
  (void)overview;
}

TEST_F(CameraBrainTest, BlendTimeZeroCutsAndTimeScaleZeroHoldsTheBlend) {
  Virtual("a", 1, {0, 0, 0});
  Frames(1);
  brain->SetDefaultBlend(0.0f);
  VirtualCamera& b = Virtual("b", 2, {10, 0, 0});
  Frames(1);
  EXPECT_EQ(CameraPosition(), Vec3(10, 0, 0));

  brain->SetDefaultBlend(CameraBrain::kDefaultBlendTime);
  b.SetPriority(0);
  Frames(1);
  Time::SetTimeScale(0.0);
  // 120 frames would finish a default blend if scaled time were running.
  Frames(120);
  ExpectVecNear(CameraPosition(), {10, 0, 0});
  brain->SetIgnoreTimeScale(true);
  // Unscaled time carries the held blend on from progress 0, so 60 frames bring it to the middle.
  Frames(60);
  ExpectVecNear(CameraPosition(), {5, 0, 0}, 1e-3f);
}

TEST(CameraBlendCurveTest, EasesInAndOut) {
  struct Case {
    float t, expected;
  };
  // The expected values follow 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. The last two
  // cases show that times outside 0 to 1 are clamped.
  const Case cases[] = {{0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}, {2, 1}, {-1, 0}};
  for (const auto& c : cases) EXPECT_NEAR(CameraBrain::BlendCurve(c.t), c.expected, 1e-6f) << c.t;
}
