// The geometry behind the UI drawing: which part of an image a fill leaves visible, and which
// images are left out for lying off the screen.
// (Which shape a sprite name picks: tests/content/ui_icons_test.cpp.)

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <string>

#include "render/ui_painter.h"

namespace {

using engine::FillMethod;
using engine::UiDrawItem;
using engine::Vec2;

// The visible area of the unit square under a fill, by clipping it with each region.
float VisibleArea(const UiDrawItem& item) {
  float area = 0.0f;
  for (const render::FillRegion& region : render::FillRegions(item)) {
    render::Polygon p = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& [point, normal] : region.planes) p = render::ClipHalfPlane(p, point, normal);
    float twice = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
      const Vec2 a = p[i], b = p[(i + 1) % p.size()];
      twice += a.x * b.y - b.x * a.y;
    }
    area += std::abs(twice) * 0.5f;
  }
  return area;
}

bool Visible(const UiDrawItem& item, Vec2 point) {
  for (const render::FillRegion& region : render::FillRegions(item)) {
    bool inside = true;
    for (const auto& [p, n] : region.planes) inside = inside && glm::dot(point - p, n) > 0.0f;
    if (inside) return true;
  }
  return false;
}

UiDrawItem Filled(FillMethod method, int origin, float amount, bool clockwise = true) {
  UiDrawItem item;
  item.filled = true;
  item.fillMethod = method;
  item.fillOrigin = origin;
  item.fillAmount = amount;
  item.fillClockwise = clockwise;
  return item;
}

TEST(FillRegions, LinearFillsShowTheirAmountOfTheArea) {
  for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical})
    for (int origin = 0; origin < 2; ++origin)
      for (float amount : {0.1f, 0.25f, 0.5f, 0.62f, 0.9f})
        EXPECT_NEAR(VisibleArea(Filled(method, origin, amount)), amount, 1e-5f)
            << "method " << static_cast<int>(method) << " origin " << origin << " amount " << amount;
}

TEST(FillRegions, RadialFillsSweepTheirAmountOfTheTurn) {
  // The sweep is by angle, so only whole quarters cover that share of a square's area.
  for (int origin = 0; origin < 4; ++origin)
    for (float amount : {0.25f, 0.5f, 0.75f})
      for (bool clockwise : {true, false})
        // Wedges overlap a hair at their seams; that is far below a pixel.
        EXPECT_NEAR(VisibleArea(Filled(FillMethod::Radial360, origin, amount, clockwise)), amount, 0.003f)
            << "origin " << origin << " amount " << amount;
  // A tenth of the turn from the top, clockwise: 36 degrees right of straight up is the edge.
  const UiDrawItem tenth = Filled(FillMethod::Radial360, 2, 0.1f);
  const float edge = glm::radians(90.0f - 36.0f);
  EXPECT_TRUE(Visible(tenth, Vec2(0.5f) + 0.4f * Vec2(std::cos(edge + 0.05f), std::sin(edge + 0.05f))));
  EXPECT_FALSE(Visible(tenth, Vec2(0.5f) + 0.4f * Vec2(std::cos(edge - 0.05f), std::sin(edge - 0.05f))));
}

TEST(FillRegions, EachFillStartsFromItsOrigin) {
  struct Case {
    UiDrawItem item;
    Vec2 shown, hidden;
  };
  const Case cases[] = {
      {Filled(FillMethod::Horizontal, 0, 0.3f), {0.1f, 0.5f}, {0.5f, 0.5f}},  // from the left
      {Filled(FillMethod::Horizontal, 1, 0.3f), {0.9f, 0.5f}, {0.5f, 0.5f}},  // from the right
      {Filled(FillMethod::Vertical, 0, 0.3f), {0.5f, 0.1f}, {0.5f, 0.5f}},    // from the bottom
      {Filled(FillMethod::Vertical, 1, 0.3f), {0.5f, 0.9f}, {0.5f, 0.5f}},    // from the top
      // A quarter turn clockwise from the top covers the top-right quarter.
      {Filled(FillMethod::Radial360, 2, 0.25f), {0.75f, 0.75f}, {0.25f, 0.75f}},
      // ... and counter-clockwise the top-left one.
      {Filled(FillMethod::Radial360, 2, 0.25f, false), {0.25f, 0.75f}, {0.75f, 0.75f}},
      // From the bottom, clockwise on screen, the sweep goes left first.
      {Filled(FillMethod::Radial360, 0, 0.25f), {0.25f, 0.25f}, {0.75f, 0.25f}},
      // Three quarters from the right leave the top-right quarter empty.
      {Filled(FillMethod::Radial360, 1, 0.75f), {0.25f, 0.75f}, {0.75f, 0.75f}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Visible(c.item, c.shown)) << "origin " << c.item.fillOrigin;
    EXPECT_FALSE(Visible(c.item, c.hidden)) << "origin " << c.item.fillOrigin;
  }
}

TEST(FillRegions, EmptyFullAndUnfilled) {
  EXPECT_TRUE(render::FillRegions(Filled(FillMethod::Radial360, 0, 0.0f)).empty());
  EXPECT_TRUE(render::FillRegions(Filled(FillMethod::Horizontal, 0, std::numeric_limits<float>::quiet_NaN())).empty());
  EXPECT_NEAR(VisibleArea(Filled(FillMethod::Radial360, 3, 1.0f)), 1.0f, 1e-5f);
  UiDrawItem plain;  // not filled: all of it, whatever the amount says
  plain.fillAmount = 0.2f;
  EXPECT_NEAR(VisibleArea(plain), 1.0f, 1e-5f);
}

// What an image adds to a draw list clipped to a 540 x 960 screen.
int VerticesDrawn(Vec2 min, Vec2 max, bool button) {
  ImGuiContext* context = ImGui::CreateContext();
  int vertices = 0;
  {
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(540, 960));
    render::UiPainter painter;
    painter.Begin(&list, nullptr, 960.0f, 1.0f);
    UiDrawItem item;
    item.corners = {min, Vec2(min.x, max.y), max, Vec2(max.x, min.y)};
    item.min = min;
    item.max = max;
    item.isButton = button;
    painter.Draw(item);
    vertices = list.VtxBuffer.Size;
  }
  ImGui::DestroyContext(context);
  return vertices;
}

// A panel slid off the screen would show nothing, yet cost a software renderer every one of its
// triangles; whatever reaches the screen, a button's lip below its face too, is drawn whole.
TEST(UiPainter, ImagesWhollyOffTheScreenAddNothing) {
  struct Case {
    const char* name;
    Vec2 min, max;
    bool button, drawn;
  };
  const Case cases[] = {
      {"on the screen", {100, 400}, {300, 500}, false, true},
      {"below it", {100, -150}, {300, -20}, false, false},
      {"above it", {100, 980}, {300, 1100}, false, false},
      {"left of it", {-300, 400}, {-10, 500}, false, false},
      {"right of it", {560, 400}, {800, 500}, false, false},
      {"a pixel onto its bottom", {100, -150}, {300, 1}, false, true},
      {"a pixel onto its right", {539, 400}, {800, 500}, false, true},
      {"a panel just above it", {100, 964}, {300, 1100}, false, false},
      {"a button whose lip reaches down onto it", {100, 964}, {300, 1100}, true, true},
  };
  for (const Case& c : cases) {
    const int vertices = VerticesDrawn(c.min, c.max, c.button);
    if (c.drawn) EXPECT_GT(vertices, 4) << c.name;
    else EXPECT_EQ(vertices, 0) << c.name;
  }
  // Drawn whole: as many corners as when it stands wholly on the screen.
  EXPECT_EQ(VerticesDrawn({100, -150}, {300, 1}, false), VerticesDrawn({100, 300}, {300, 451}, false));
}

}  // namespace
