// Where an off-screen point's arrow goes on the edge of the screen, and where it points.

#include <gtest/gtest.h>

#include <cmath>

#include "content/guidance.h"

namespace {

using engine::Vec2;
using engine::Vec3;

TEST(EdgeMark, OffScreenPointsGetAnArrowOnTheEdgeTurnedTowardThem) {
  const Vec2 screen{540.0f, 960.0f};
  constexpr float kMargin = 50.0f;
  struct Case {
    const char* what;
    Vec3 point;  // screen pixels, z the depth
    bool offScreen;
    Vec2 at;      // where the arrow sits (off-screen cases)
    float angle;  // degrees counter-clockwise from up
  };
  const Case cases[] = {
      {"in view", {270.0f, 480.0f, 10.0f}, false, {}, 0.0f},
      {"on the edge, still in view", {540.0f, 960.0f, 10.0f}, false, {}, 0.0f},
      {"above", {270.0f, 2000.0f, 10.0f}, true, {270.0f, 910.0f}, 0.0f},
      {"below", {270.0f, -500.0f, 10.0f}, true, {270.0f, 50.0f}, 180.0f},
      {"right", {900.0f, 480.0f, 10.0f}, true, {490.0f, 480.0f}, -90.0f},
      {"left", {-300.0f, 480.0f, 10.0f}, true, {50.0f, 480.0f}, 90.0f},
      {"up and right: meets the top edge first", {1000.0f, 2400.0f, 10.0f}, true, {433.49f, 910.0f}, -20.82f},
      {"behind the camera, seen above: it is below", {270.0f, 1400.0f, -5.0f}, true, {270.0f, 50.0f}, 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const content::EdgeMark mark = content::PlaceOnEdge(c.point, screen, kMargin);
    EXPECT_EQ(mark.offScreen, c.offScreen);
    if (!c.offScreen) continue;
    EXPECT_NEAR(mark.position.x, c.at.x, 0.5f);
    EXPECT_NEAR(mark.position.y, c.at.y, 0.5f);
    EXPECT_NEAR(std::remainder(mark.angle - c.angle, 360.0f), 0.0f, 0.01f) << mark.angle;
    // Always inside the screen by the margin, pointing away from the centre toward the point.
    EXPECT_GE(mark.position.x, kMargin - 0.5f);
    EXPECT_LE(mark.position.x, screen.x - kMargin + 0.5f);
    EXPECT_GE(mark.position.y, kMargin - 0.5f);
    EXPECT_LE(mark.position.y, screen.y - kMargin + 0.5f);
  }
}

}  // namespace
