// The whole island at the phone's size, as the player sees it: each thing in its own colour
// from the palette, the HUD on top, and all of it in a handful of draws.

#include <gtest/gtest.h>

#include "diorama.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using engine::Vec3;

class Diorama : public WindowTest {
  void ConfigureWindow(render::WindowOptions& o) override {
    o.width = 540;
    o.height = 960;
  }
};

bool Blue(render::Rgba p) { return p.b > p.r + 60 && p.b > p.g + 20; }
bool Red(render::Rgba p) { return p.r > p.g + 60 && p.r > p.b + 60; }
bool Green(render::Rgba p) { return p.g > p.r + 30 && p.g > p.b + 40; }
bool Water(render::Rgba p) { return p.b > p.r + 80 && p.g > p.r + 40; }

TEST_F(Diorama, EachThingShowsInItsPaletteColour) {
  BuildDiorama(GetScene());
  BuildHud(GetScene());
  const render::Image image = RenderFrames(3);
  auto at = [&](Vec3 world) {
    const engine::Vec2 p = PixelOf(world);
    return image.At(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // The towers' roofs (player at (-2, 0, 1.5), enemy at (2, 0, 14)), a tile of the near
  // island, and open sea to the side.
  EXPECT_TRUE(Blue(at({-2.0f, 3.6f, 1.5f}))) << Describe(at({-2.0f, 3.6f, 1.5f}));
  EXPECT_TRUE(Red(at({2.0f, 3.6f, 14.0f}))) << Describe(at({2.0f, 3.6f, 14.0f}));
  EXPECT_TRUE(Green(at({0.0f, 0.0f, -2.0f}))) << Describe(at({0.0f, 0.0f, -2.0f}));
  EXPECT_TRUE(Water(at({3.5f, -0.35f, 6.0f}))) << Describe(at({3.5f, -0.35f, 6.0f}));
  // The HUD's coin counter in the top-right corner: a gold coin (its centre 411, 45 here).
  const render::Rgba coin = image.At(400, 52);
  EXPECT_GT(coin.r, 200) << Describe(coin);
  EXPECT_GT(coin.g, 150);
  EXPECT_LT(coin.b, 120);
  // About a hundred parts in view, drawn by mesh and surface: far fewer draws than parts.
  EXPECT_GE(window->LastFrame().instances, 90);
  EXPECT_LT(window->LastFrame().drawCalls, 30);
}

}  // namespace
}  // namespace rendertest
