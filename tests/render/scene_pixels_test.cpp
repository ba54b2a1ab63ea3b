// The 3D view, checked on the pixels of rendered frames: where objects land and in which
// colour, fog, shadows, outlines, see-through shapes, the live camera and animated parts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/palette.h"
#include "diorama.h"
#include "engine/core/settings.h"
#include "engine/motion/animator.h"
#include "engine/view/camera_brain.h"
#include "engine/view/display_options.h"
#include "engine/view/outline.h"
#include "engine/view/render_settings.h"
#include "engine/view/virtual_camera.h"
#include "render/gl.h"
#include "render/lighting.h"
#include "render/render_quality.h"
#include "render/scene_renderer.h"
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
                                             {4, 1024, render::MeshDetail::Full, true, 0.25f},
                                             // the settings menu's choices
                                             render::QualityFor(engine::GraphicsQuality::Low, window->RendererName()),
                                             render::QualityFor(engine::GraphicsQuality::High, window->RendererName())};
  const render::Image full = RenderFrames();
  for (const render::RenderQuality& quality : qualities) {
    ASSERT_TRUE(window->SetQuality(quality).Ok());
    EXPECT_EQ(window->Quality().shadowMapSize, quality.shadowMapSize);
    EXPECT_EQ(window->Quality().detail, quality.detail);
    EXPECT_EQ(window->Quality().renderScale, quality.renderScale);
    EXPECT_EQ(window->Quality().shadows, quality.shadows);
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
    EXPECT_EQ(q.lateShadows, c.software) << c.renderer;
    EXPECT_EQ(q.calmWater, c.software) << c.renderer;
  }
  EXPECT_FALSE(render::QualityFor(engine::GraphicsQuality::High, "llvmpipe").calmWater);
  EXPECT_FALSE(render::QualityFor(engine::GraphicsQuality::High, "llvmpipe").lateShadows);
}

// The player's choice in DisplayOptions reaches the window at its next frame, each time it changes,
// and nothing else makes the window drop a quality it was given.
TEST_F(ScenePixels, TheGraphicsChoiceTakesEffectAtTheNextFrame) {
  Box({0, 0, 0}, kRed);
  const Vec2 box = PixelOf({0, 0, -0.5f});
  const std::string& renderer = window->RendererName();
  const render::RenderQuality given{2, 1024, render::MeshDetail::Coarse, true, 0.75f};
  ASSERT_TRUE(window->SetQuality(given).Ok());
  (void)RenderFrames(2);
  EXPECT_TRUE(window->Quality() == given) << "the choice did not change";
  using engine::GraphicsQuality;
  for (GraphicsQuality choice : {GraphicsQuality::Low, GraphicsQuality::High, GraphicsQuality::Auto}) {
    engine::DisplayOptions::Get().SetGraphics(choice);
    const render::Image image = RenderFrames();
    EXPECT_TRUE(window->Quality() == render::QualityFor(choice, renderer)) << static_cast<int>(choice);
    EXPECT_TRUE(Near(At(image, box), kRed)) << static_cast<int>(choice) << ": " << Describe(At(image, box));
  }
  EXPECT_TRUE(render::QualityFor(GraphicsQuality::Auto, renderer) == render::DefaultQuality(renderer));
  const render::RenderQuality low = render::QualityFor(GraphicsQuality::Low, renderer);
  const render::RenderQuality high = render::QualityFor(GraphicsQuality::High, renderer);
  EXPECT_FALSE(low.shadows);
  EXPECT_EQ(low.detail, render::MeshDetail::Coarse);
  EXPECT_EQ(low.msaaSamples, 1);
  EXPECT_LE(low.renderScale, 0.5f);
  EXPECT_TRUE(high.shadows && high.softShadows);
  EXPECT_EQ(high.msaaSamples, 4);
  EXPECT_EQ(high.shadowMapSize, 2048);
  EXPECT_EQ(high.renderScale, 1.0f);
}

// A window opened with a choice stored from an earlier run starts with it.
class StoredGraphicsChoice : public ScenePixels {
 protected:
  void ConfigureWindow(render::WindowOptions&) override {
    engine::settings::kGraphics.Set(Rt().GetPrefs(), static_cast<int>(engine::GraphicsQuality::Low));
  }
};

TEST_F(StoredGraphicsChoice, TheWindowOpensWithIt) {
  EXPECT_TRUE(window->Quality() == render::QualityFor(engine::GraphicsQuality::Low, window->RendererName()));
  EXPECT_EQ(engine::DisplayOptions::Get().Graphics(), engine::GraphicsQuality::Low);
  (void)RenderFrames(2);
  EXPECT_FALSE(window->Quality().shadows) << "kept once the frames run";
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

  // Without shadows the same ground is as bright on both sides (the pillar still stands).
  render::RenderQuality unshadowed = window->Quality();
  unshadowed.shadows = false;
  ASSERT_TRUE(window->SetQuality(unshadowed).Ok());
  const render::Image flat = RenderFrames();
  const render::Rgba a = At(flat, PixelOf(shadow)), b = At(flat, PixelOf(lit));
  EXPECT_NEAR(a.r + a.g + a.b, b.r + b.g + b.b, 12) << Describe(a) << " vs " << Describe(b);
  const render::Rgba pillar = At(flat, PixelOf({0, 1.0f, -0.3f}));
  EXPECT_GT(std::abs(pillar.r - b.r) + std::abs(pillar.g - b.g) + std::abs(pillar.b - b.b), 40)
      << "the pillar is drawn: " << Describe(pillar) << " vs the ground " << Describe(b);
}

// A pillar on a lawn, seen from above, that moves between two spots.
class PillarShadow : public ScenePixels {
 protected:
  void SetUp() override {
    ScenePixels::SetUp();
    camera->transform().SetPosition({0, 12, -8});
    camera->transform().LookAt({0, 0, 0});
    MakeShape(GetScene(), PrimitiveShape::Plane, {0, 0, 0}, {40, 1, 40}, content::Palette::kGrass);
    pillar = &MakeShape(GetScene(), PrimitiveShape::Box, {0, 1.0f, 0}, {0.6f, 2.0f, 0.6f},
                        content::Palette::kTowerStone);
  }
  void StandAt(Vec3 foot) { pillar->transform().SetPosition(foot + Vec3(0, 1.0f, 0)); }
  // Whether the shadow of the pillar's top falls where a pillar standing at `foot` casts it.
  bool Shadowed(const render::Image& image, Vec3 foot) {
    const Vec3 sun = render::SunDirection();
    const Vec3 offset = Vec3(0, 2.0f, 0) + sun * (-2.0f / sun.y) * 0.7f;
    const render::Rgba dark = At(image, PixelOf(foot + offset));
    const render::Rgba lit = At(image, PixelOf(Vec3(foot.x - offset.x, 0, foot.z - offset.z)));
    return dark.r + dark.g + dark.b + 60 < lit.r + lit.g + lit.b;
  }
  MeshRenderer* pillar = nullptr;
  const Vec3 from{-1.5f, 0, 1.0f}, to{1.5f, 0, -1.0f};
};

// A software renderer reads the shadow map drawn the frame before: a moved caster's shadow is
// where it stood for one frame, then follows. High quality reads the map of the same frame.
TEST_F(PillarShadow, LateShadowsFollowAMovedCasterWithinOneFrame) {
  struct Case {
    const char* name;
    render::RenderQuality quality;
    bool late;
  };
  render::RenderQuality late = render::QualityFor(engine::GraphicsQuality::Auto, "llvmpipe");
  render::RenderQuality high = render::QualityFor(engine::GraphicsQuality::High, "llvmpipe");
  render::RenderQuality highLate = high;
  highLate.lateShadows = true;
  for (const Case& c : {Case{"software default", late, true}, Case{"high", high, false},
                        Case{"high, late", highLate, true}}) {
    ASSERT_TRUE(window->SetQuality(c.quality).Ok()) << c.name;
    StandAt(from);
    // The first frame after a quality change has no earlier map: it reads its own.
    EXPECT_TRUE(Shadowed(RenderFrames(), from)) << c.name;
    EXPECT_TRUE(Shadowed(RenderFrames(), from)) << c.name;
    StandAt(to);
    const render::Image next = RenderFrames();
    EXPECT_EQ(Shadowed(next, from), c.late) << c.name << ": the shadow left behind for one frame";
    EXPECT_EQ(Shadowed(next, to), !c.late) << c.name;
    const render::Image after = RenderFrames();
    EXPECT_TRUE(Shadowed(after, to)) << c.name << ": followed the caster";
    EXPECT_FALSE(Shadowed(after, from)) << c.name;
    EXPECT_TRUE(Shadowed(RenderFrames(), to)) << c.name;
  }
}

// A still scene reads the shadow map it drew last rather than drawing the same one again; a
// caster that moves, or a camera that moves the shadowed area with it, has it drawn anew.
TEST_F(PillarShadow, AShadowMapIsDrawnAgainOnlyWhenItWouldChange) {
  auto& glow = Box({3, 0.5f, 3}, kRed);  // unlit: it casts no shadow
  for (const engine::GraphicsQuality choice : {engine::GraphicsQuality::Auto, engine::GraphicsQuality::High}) {
    const render::RenderQuality quality = render::QualityFor(choice, "llvmpipe");
    SCOPED_TRACE(quality.lateShadows ? "late shadows" : "shadows of the same frame");
    ASSERT_TRUE(window->SetQuality(quality).Ok());
    camera->transform().SetPosition({0, 12, -8});
    StandAt(from);
    RenderFrames();
    EXPECT_TRUE(window->LastFrame().shadowMapDrawn) << "the first frame after a quality change";
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(Shadowed(RenderFrames(), from)) << "frame " << i << " of a still scene";
      EXPECT_FALSE(window->LastFrame().shadowMapDrawn) << "frame " << i << " of a still scene";
    }
    glow.transform().SetPosition({2, 0.5f, 3});
    RenderFrames();
    EXPECT_FALSE(window->LastFrame().shadowMapDrawn) << "moved what casts nothing";

    StandAt(to);
    RenderFrames();
    EXPECT_TRUE(window->LastFrame().shadowMapDrawn) << "moved a caster";
    // Late shadows show the moved caster's from the next frame on, which reads the new map.
    EXPECT_TRUE(Shadowed(RenderFrames(), to));
    EXPECT_FALSE(window->LastFrame().shadowMapDrawn);
    EXPECT_TRUE(Shadowed(RenderFrames(), to));

    camera->transform().SetPosition({0.5f, 12, -8});
    RenderFrames();
    EXPECT_TRUE(window->LastFrame().shadowMapDrawn) << "moved the camera, and the light's area with it";
    RenderFrames();
    EXPECT_FALSE(window->LastFrame().shadowMapDrawn);
    EXPECT_TRUE(Shadowed(RenderFrames(), to));
  }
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

// Calm water is one flat sheet: the sea looks as it does with waves (they are low and far between
// the grid's corners), blue near and far.
TEST_F(ScenePixels, CalmWaterLooksLikeTheWaves) {
  camera->transform().SetPosition({0, 14, -12});
  camera->transform().LookAt({0, 0, 6});
  auto& sea = MakeShape(GetScene(), PrimitiveShape::Plane, {0, 0, 0}, {400, 1, 400}, content::Palette::kWater,
                        SurfaceStyle::Water);
  sea.SetDetailColor(content::Palette::kWaterDeep);
  sea.SetCastShadows(false);
  const Vec3 spots[] = {{0, 0, 0}, {-6, 0, 4}, {5, 0, 12}, {0, 0, 30}};
  render::RenderQuality q = window->Quality();
  auto sum = [](render::Rgba p) { return p.r + p.g + p.b; };
  q.calmWater = false;
  ASSERT_TRUE(window->SetQuality(q).Ok());
  const render::Image waves = RenderFrames();
  q.calmWater = true;
  ASSERT_TRUE(window->SetQuality(q).Ok());
  const render::Image calm = RenderFrames();
  for (const Vec3& spot : spots) {
    const render::Rgba a = At(waves, PixelOf(spot)), b = At(calm, PixelOf(spot));
    EXPECT_GT(b.b, b.r + 80) << "water blue at " << spot.z << ": " << Describe(b);
    EXPECT_NEAR(sum(a), sum(b), 30) << "at " << spot.z << ": " << Describe(a) << " with waves, " << Describe(b);
  }
}

// Looking down, no pixel can see above the horizon: the sky pass is left out, and what the
// meshes leave shows the sky's horizon colour all the same (the fog's, with fog on). Looking
// level, the sky is drawn, bluer towards the top.
TEST_F(ScenePixels, TheSkyShowsItsHorizonColourWhereverItIsLeftOut) {
  MakeShape(GetScene(), PrimitiveShape::Plane, {0, 0, 0}, {4, 1, 4}, kGreen, SurfaceStyle::Unlit);
  auto& settings = engine::RenderSettings::Get();
  settings.SetFogStartDistance(100.0f);
  settings.SetFogEndDistance(200.0f);
  const Vec4 fogColor = engine::Rgb(0xe0c0a0);
  settings.SetFogColor(fogColor);
  struct Case {
    const char* name;
    bool fog;
    Vec4 horizon;
  };
  for (const Case& c : {Case{"no fog", false, render::kSkyHorizon}, Case{"fog", true, fogColor}}) {
    SCOPED_TRACE(c.name);
    settings.SetFog(c.fog);
    camera->transform().SetPosition({0, 12, -3});
    camera->transform().LookAt({0, 0, 0});
    const render::Image down = RenderFrames();
    const int downDraws = window->LastFrame().drawCalls;
    EXPECT_TRUE(Near(At(down, PixelOf({0, 0, 0})), kGreen)) << Describe(At(down, PixelOf({0, 0, 0})));
    for (const Vec2 corner : {Vec2(2, 2), Vec2(down.width - 3, 2), Vec2(2, down.height - 3)})
      EXPECT_TRUE(Near(At(down, corner), c.horizon, 2)) << "looking down: " << Describe(At(down, corner));

    camera->transform().SetPosition({0, 1, -6});
    camera->transform().LookAt({0, 1, 0});
    const render::Image level = RenderFrames();
    EXPECT_EQ(window->LastFrame().drawCalls, downDraws + 1) << "the sky is drawn when it can be seen";
    const render::Rgba top = At(level, Vec2(level.width / 2, 2));
    EXPECT_FALSE(Near(top, c.horizon, 8)) << "looking level, the top of the view: " << Describe(top);
    EXPECT_LT(top.r, 200) << "towards the sky's top colour: " << Describe(top);
  }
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
