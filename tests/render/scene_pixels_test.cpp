// The 3D view, checked on the pixels of rendered frames: where objects land and in which
// colour, fog, shadows, outlines, see-through shapes, the live camera and animated parts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/palette.h"
#include "diorama.h"
#include "engine/motion/animator.h"
#include "engine/view/camera_brain.h"
#include "engine/view/outline.h"
#include "engine/view/render_settings.h"
#include "engine/view/virtual_camera.h"
#include "render/gl.h"
#include "render/lighting.h"
#include "render/render_quality.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::SurfaceStyle;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

const Vec4 kRed{0.9f, 0.1f, 0.1f, 1.0f};
const Vec4 kGreen{0.1f, 0.8f, 0.2f, 1.0f};
const Vec4 kBlue{0.1f, 0.2f, 0.9f, 1.0f};

class ScenePixels : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    camera = &MakeCamera(GetScene(), {0, 0, -10}, {0, 0, 0}, 60.0f);
  }
  MeshRenderer& Box(Vec3 at, Vec4 color, Vec3 size = Vec3(1.0f)) {
    return MakeShape(GetScene(), PrimitiveShape::Box, at, size, color, SurfaceStyle::Unlit);
  }
  render::Rgba At(const render::Image& image, Vec2 pixel) {
    return image.At(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
  }
  engine::Camera* camera = nullptr;
};

TEST_F(ScenePixels, ObjectsShowTheirColourWhereTheyProject) {
  // Off-centre spots catch a view that is mirrored or upside down.
  const Vec3 spots[] = {{0, 0, 0}, {2.5f, 0, 0}, {0, 2.5f, 0}, {-2.0f, -3.0f, 2.0f}};
  for (const Vec3& spot : spots) {
    auto& box = Box(spot, kRed);
    const render::Image image = RenderFrames();
    ASSERT_FALSE(image.Empty());
    const Vec2 p = PixelOf(spot + Vec3(0, 0, -0.5f));
    EXPECT_TRUE(Near(At(image, p), kRed)) << "at " << p.x << ", " << p.y << ": " << Describe(At(image, p));
    if (std::abs(spot.x) > 0.5f) {
      const Vec2 mirrored(static_cast<float>(image.width) - p.x, p.y);
      EXPECT_FALSE(Near(At(image, mirrored), kRed)) << "mirrored left to right";
    }
    if (std::abs(spot.y) > 0.5f) {
      const Vec2 flipped(p.x, static_cast<float>(image.height) - p.y);
      EXPECT_FALSE(Near(At(image, flipped), kRed)) << "upside down";
    }
    engine::DestroyImmediate(box.gameObject());
  }
}

// Every quality draws the same picture, antialiased or not: the window copies it once and a
// multisampled one is resolved for Capture.
TEST_F(ScenePixels, EveryQualityShowsTheSamePicture) {
  Box({0, 0, 0}, kRed);
  MakeShape(GetScene(), PrimitiveShape::Sphere, {2.5f, 0, 0}, Vec3(1.5f), kGreen);
  const Vec2 box = PixelOf({0, 0, -0.5f}), ball = PixelOf({2.5f, 0, -0.75f}), sky = PixelOf({-4, 3, 0});
  // Opened without one, the window takes its renderer's default.
  EXPECT_FALSE(window->RendererName().empty());
  EXPECT_TRUE(window->Quality() == render::DefaultQuality(window->RendererName())) << window->RendererName();
  const render::RenderQuality qualities[] = {{1, 1024, render::MeshDetail::Full},
                                             {4, 2048, render::MeshDetail::Full},
                                             {2, 512, render::MeshDetail::Coarse},
                                             // the 3D picture smaller and stretched, with samples
                                             // (resolved before the stretch) and without
                                             {1, 1024, render::MeshDetail::Full, false, 0.5f},
                                             {4, 1024, render::MeshDetail::Full, true, 0.25f}};
  const render::Image full = RenderFrames();
  for (const render::RenderQuality& quality : qualities) {
    ASSERT_TRUE(window->SetQuality(quality).Ok());
    EXPECT_EQ(window->Quality().shadowMapSize, quality.shadowMapSize);
    EXPECT_EQ(window->Quality().detail, quality.detail);
    EXPECT_EQ(window->Quality().renderScale, quality.renderScale);
    const render::Image image = RenderFrames();
    EXPECT_EQ(image.width, full.width) << "scale " << quality.renderScale;
    EXPECT_EQ(image.height, full.height) << "scale " << quality.renderScale;
    EXPECT_TRUE(Near(At(image, box), kRed)) << quality.msaaSamples << " samples: " << Describe(At(image, box));
    const render::Rgba green = At(image, ball);
    EXPECT_GT(green.g, green.r + 40) << quality.msaaSamples << " samples: " << Describe(green);
    EXPECT_FALSE(Near(At(image, sky), kRed)) << quality.msaaSamples << " samples";
  }
}

// A frame leaves OpenGL as it starts, for whatever draws after the scene (the UI, other code).
TEST_F(ScenePixels, AFrameLeavesTheOpenGlStateAsItFoundIt) {
  Box({0, 0, 0}, kRed);
  MakeShape(GetScene(), PrimitiveShape::Sphere, {2, 0, 0}, Vec3(1.0f), kGreen).SetColor({0.1f, 0.8f, 0.2f, 0.5f});
  (void)RenderFrames(2);
  GLint frontFace = 0, program = -1, vao = -1;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  EXPECT_EQ(frontFace, GL_CCW);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(vao, 0);
  for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL})
    EXPECT_FALSE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
}

TEST(RenderQuality, SoftwareRenderersGetTheCheapDefault) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                        {"softpipe", true},
                        {"Software Rasterizer", true},
                        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                        {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(render::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
    const render::RenderQuality q = render::DefaultQuality(c.renderer);
    EXPECT_EQ(q.msaaSamples, c.software ? 1 : 4) << c.renderer;
    EXPECT_EQ(q.shadowMapSize, c.software ? 512 : 2048) << c.renderer;
    EXPECT_EQ(q.renderScale, c.software ? 0.5f : 1.0f) << c.renderer;
  }
}

TEST_F(ScenePixels, HiddenDisabledAndVanishedShapesAreNotDrawn) {
  auto& box = Box({0, 0, 0}, kRed);
  const Vec2 center = PixelOf({0, 0, -0.5f});
  ASSERT_TRUE(Near(At(RenderFrames(), center), kRed));

  box.SetEnabled(false);
  EXPECT_FALSE(Near(At(RenderFrames(), center), kRed)) << "disabled";
  box.SetEnabled(true);
  box.gameObject().SetActive(false);
  EXPECT_FALSE(Near(At(RenderFrames(), center), kRed)) << "inactive";
  box.gameObject().SetActive(true);
  box.transform().SetLocalScale(Vec3(0.0f));  // what a shrinking tween ends at
  EXPECT_FALSE(Near(At(RenderFrames(), center), kRed)) << "scaled to nothing";
  box.transform().SetLocalScale(Vec3(1.0f));
  box.SetAlpha(0.0f);
  EXPECT_FALSE(Near(At(RenderFrames(), center), kRed)) << "faded out";
}

TEST_F(ScenePixels, LitShapesKeepTheirHueAndShadeBySide) {
  auto& ball = MakeShape(GetScene(), PrimitiveShape::Sphere, {0, 0, 0}, Vec3(4.0f), content::Palette::kPlayer);
  (void)ball;
  const render::Image image = RenderFrames();
  // The sun comes from above: the top of the ball is brighter than its underside.
  const render::Rgba top = At(image, PixelOf({0, 1.6f, -1.0f}));
  const render::Rgba bottom = At(image, PixelOf({0, -1.6f, -1.0f}));
  EXPECT_GT(top.b, top.r + 40) << Describe(top);  // still the player's blue
  EXPECT_GT(bottom.b, bottom.r) << Describe(bottom);
  EXPECT_GT(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b) << Describe(top) << " vs " << Describe(bottom);
}

TEST_F(ScenePixels, ShapesCastShadowsOnTheGround) {
  camera->transform().SetPosition({0, 12, -8});
  camera->transform().LookAt({0, 0, 0});
  MakeShape(GetScene(), PrimitiveShape::Plane, {0, 0, 0}, {40, 1, 40}, content::Palette::kGrass);
  const Vec3 top(0, 2.0f, 0);
  MakeShape(GetScene(), PrimitiveShape::Box, {0, 1.0f, 0}, {0.6f, 2.0f, 0.6f}, content::Palette::kTowerStone);
  // Where the sunlight that grazes the pillar's top meets the ground.
  const Vec3 sun = render::SunDirection();
  const Vec3 shadow = top + sun * (-top.y / sun.y) * 0.7f;
  const Vec3 lit = -shadow;  // the same distance on the sunny side
  const render::Image image = RenderFrames();
  const render::Rgba dark = At(image, PixelOf(shadow)), bright = At(image, PixelOf(lit));
  EXPECT_LT(dark.r + dark.g + dark.b + 60, bright.r + bright.g + bright.b)
      << "shadow " << Describe(dark) << ", sunlit " << Describe(bright);
}

TEST_F(ScenePixels, FogTurnsFarObjectsTowardsTheFogColourByItsEndDistance) {
  const Vec4 fogColor{1.0f, 1.0f, 1.0f, 1.0f};
  auto& settings = engine::RenderSettings::Get();
  settings.SetFogColor(fogColor);
  settings.SetFogStartDistance(15.0f);
  settings.SetFogEndDistance(45.0f);
  Box({-1.5f, 0, 0}, kBlue);                   // about 10 from the camera
  Box({4.0f, 0, 30.0f}, kBlue, Vec3(3.0f));    // about 38.7 to its front face
  const Vec2 nearPixel = PixelOf({-1.5f, 0, -0.5f});
  const Vec3 farFace(4.0f, 0, 28.5f);
  const Vec2 farPixel = PixelOf(farFace);
  const float distance = glm::length(farFace - Vec3(0, 0, -10));

  auto expected = [&](float end) {
    const float amount = std::clamp((distance - 15.0f) / (end - 15.0f), 0.0f, 1.0f);
    return glm::mix(kBlue, fogColor, amount);
  };
  settings.SetFog(false);
  render::Image image = RenderFrames();
  EXPECT_TRUE(Near(At(image, farPixel), kBlue)) << "no fog: " << Describe(At(image, farPixel));

  settings.SetFog(true);
  image = RenderFrames();
  EXPECT_TRUE(Near(At(image, nearPixel), kBlue)) << "before the fog starts: " << Describe(At(image, nearPixel));
  EXPECT_TRUE(Near(At(image, farPixel), expected(45.0f), 8)) << "end 45: " << Describe(At(image, farPixel));

  // The shop zone's tween moves only the end distance; the far box clears up.
  settings.SetFogEndDistance(85.0f);
  image = RenderFrames();
  EXPECT_TRUE(Near(At(image, farPixel), expected(85.0f), 8)) << "end 85: " << Describe(At(image, farPixel));
}

TEST_F(ScenePixels, OutlineRingsTheHighlightedObjectOnly) {
  // The outline sits on the parent; the shape is a child, as a tower's parts are.
  engine::GameObject& tower = GetScene().CreateObject("Tower");
  MakeShape(GetScene(), PrimitiveShape::Box, {0, 0, 0}, Vec3(2.0f), kBlue, SurfaceStyle::Unlit, &tower.transform());
  Box({3.5f, 0, 0}, kBlue, Vec3(2.0f));  // a neighbour without an outline
  auto& outline = tower.AddComponent<engine::Outline>();
  const Vec4 magenta{1.0f, 0.0f, 1.0f, 1.0f};
  outline.SetColor(magenta);
  outline.SetWidth(8.0f);  // pixels of the 960-high reference: 4 in this 480-high window

  const float edge = PixelOf({-1.0f, 0, -1.0f}).x;  // the left edge of the outlined box
  const float y = PixelOf({0, 0, -1.0f}).y;
  const float neighbourEdge = PixelOf({2.5f, 0, -1.0f}).x;
  render::Image image = RenderFrames();
  EXPECT_TRUE(Near(At(image, {edge - 2.0f, y}), magenta, 40))
      << Describe(At(image, {edge - 2.0f, y})) << " at " << edge - 2.0f << ", " << y;
  EXPECT_TRUE(Near(At(image, {edge + 4.0f, y}), kBlue)) << "inside stays the object's colour";
  EXPECT_FALSE(Near(At(image, {edge - 12.0f, y}), magenta, 40)) << "beyond the width";
  EXPECT_FALSE(Near(At(image, {neighbourEdge + 2.0f, y}), magenta, 40)) << "the neighbour has none";

  outline.SetEnabled(false);
  image = RenderFrames();
  EXPECT_FALSE(Near(At(image, {edge - 2.0f, y}), magenta, 40)) << "switched off";
}

TEST_F(ScenePixels, SeeThroughShapesBlendWithWhatIsBehindInAnyCreationOrder) {
  for (bool frontFirst : {true, false}) {
    MeshRenderer* front = nullptr;
    MeshRenderer* back = nullptr;
    if (frontFirst) front = &Box({0, 0, 0}, Vec4(1, 0, 0, 0.5f));
    back = &Box({0, 0, 3}, kBlue, Vec3(3.0f));
    auto& glass = Box({0.3f, 0, -1}, Vec4(0, 1, 0, 0.5f), Vec3(0.6f));  // a second pane in front of both
    if (!frontFirst) front = &Box({0, 0, 0}, Vec4(1, 0, 0, 0.5f));
    const render::Image image = RenderFrames();
    const render::Rgba mixed = At(image, PixelOf({-0.3f, 0, -0.5f}));
    EXPECT_TRUE(Near(mixed, glm::mix(kBlue, Vec4(1, 0, 0, 1), 0.5f), 8)) << Describe(mixed);
    // Red over blue, then green over that: the nearest pane is laid on last.
    const render::Rgba both = At(image, PixelOf({0.3f, 0, -1.3f}));
    EXPECT_TRUE(Near(both, glm::mix(glm::mix(kBlue, Vec4(1, 0, 0, 1), 0.5f), Vec4(0, 1, 0, 1), 0.5f), 8))
        << Describe(both);
    for (MeshRenderer* r : {front, back, &glass}) engine::DestroyImmediate(r->gameObject());
  }
}

TEST_F(ScenePixels, TheLiveVirtualCameraIsTheView) {
  Box({-20, 0, 0}, kRed, Vec3(3.0f));
  Box({20, 0, 0}, kGreen, Vec3(3.0f));
  auto& brain = camera->gameObject().AddComponent<engine::CameraBrain>();
  brain.SetDefaultBlend(0.0f);  // cuts, so one frame shows the change
  auto eye = [&](Vec3 at, Vec3 target) -> engine::VirtualCamera& {
    engine::GameObject& object = GetScene().CreateObject("Virtual Camera");
    object.transform().SetPosition(at);
    object.transform().LookAt(target);
    return object.AddComponent<engine::VirtualCamera>();
  };
  auto& left = eye({-20, 0, -10}, {-20, 0, 0});
  auto& right = eye({20, 0, -10}, {20, 0, 0});
  left.SetPriority(1);
  right.SetPriority(0);
  const Vec2 middle(135.0f, 240.0f);
  EXPECT_TRUE(Near(At(RenderFrames(), middle), kRed)) << "the left camera is live";
  left.SetPriority(0);
  right.SetPriority(1);
  EXPECT_TRUE(Near(At(RenderFrames(), middle), kGreen)) << "the right camera is live";
  // Its field of view comes along too: wide enough, the box no longer fills the middle band.
  right.SetFieldOfView(150.0f);
  EXPECT_FALSE(Near(At(RenderFrames(), {135.0f, 240.0f - 60.0f}), kGreen));
}

TEST_F(ScenePixels, AnimatedPartsAreDrawnWhereTheAnimatorPutsThem) {
  engine::GameObject& model = GetScene().CreateObject("Model");
  engine::GameObject& arm = GetScene().CreateObject("Arm", &model.transform());
  MakeShape(GetScene(), PrimitiveShape::Box, {0, 0, 0}, Vec3(1.0f), kRed, SurfaceStyle::Unlit, &arm.transform());
  auto controller = std::make_shared<engine::AnimatorController>();
  engine::AnimatorState swing;
  swing.name = "Swing";
  swing.clip.name = "Swing";
  swing.clip.length = 1.0f;
  engine::PartCurves curves;
  curves.path = "Arm";
  curves.localPosition.keys = {{0.0f, {-3.0f, 0, 0}}, {1.0f, {3.0f, 0, 0}}};
  swing.clip.parts.push_back(curves);
  controller->states.push_back(swing);
  auto& animator = model.AddComponent<engine::Animator>();
  ASSERT_TRUE(animator.SetController(controller).Ok());

  const Vec2 start = PixelOf({-3.0f, 0, -0.5f}), middle = PixelOf({0, 0, -0.5f});
  render::Image image = RenderFrames(2);
  EXPECT_TRUE(Near(At(image, start), kRed)) << "at the clip's start";
  image = RenderFrames(30);  // half a second on
  EXPECT_FALSE(Near(At(image, start), kRed));
  EXPECT_TRUE(Near(At(image, middle), kRed)) << "half way: " << Describe(At(image, middle));
}

}  // namespace
}  // namespace rendertest
