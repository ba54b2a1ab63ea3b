/*
 * Gives render tests their pictures and the means to judge them. A test captures with
 * RenderFrames, finds a world point's pixel through PixelOf and checks it with Near, while
 * Describe words the failure.
 */
#include "window_fixture.h"

#include <cmath>
#include <cstdlib>

#include "engine/view/camera.h"

namespace rendertest {

render::Image WindowTest::RenderFrames(int n) {
  Frames(n);
  render::Image image = window->Capture();
  if (const char* dump = std::getenv("BF_RENDER_TEST_DUMP"); dump != nullptr && *dump != '\0') {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The counter numbers the captures within a test, so later ones do not overwrite earlier ones.
    const std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(++_dumps) + ".png";
    (void)render::WritePng(image, std::filesystem::path(dump) / name);
  }
  return image;
}

engine::Vec2 WindowTest::PixelOf(engine::Vec3 world) {
  const engine::Vec3 screen = engine::Camera::Main()->WorldToScreenPoint(world);
  return {screen.x, static_cast<float>(engine::Screen::Height()) - screen.y};
}

bool Near(render::Rgba pixel, engine::Vec4 color, int tolerance) {
  // Rounds the wanted value to a byte first: 0.15 becomes 38. Alpha is not compared.
  auto close = [&](uint8_t got, float want) { return std::abs(static_cast<int>(got) - static_cast<int>(std::lround(want * 255.0f))) <= tolerance; };
  return close(pixel.r, color.r) && close(pixel.g, color.g) && close(pixel.b, color.b);
}

std::string Describe(render::Rgba pixel) {
  return "(" + std::to_string(pixel.r) + ", " + std::to_string(pixel.g) + ", " + std::to_string(pixel.b) + ")";
}

}  // namespace rendertest
