/*
 * Renders the diorama with its HUD for three frames in a 540 by 960 window and passes when the
 * screenshot can be saved.
 */
#include <gtest/gtest.h>

#include "diorama.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

class Smoke : public WindowTest {
  void ConfigureWindow(render::WindowOptions& o) override {
    o.width = 540;
    o.height = 960;
  }
};

TEST_F(Smoke, Diorama) {
  BuildDiorama(GetScene());
  BuildHud(GetScene());
  Frames(3);
  ASSERT_TRUE(window->SaveScreenshot("/tmp/render_diorama.png").Ok());
}

}  // namespace
}  // namespace rendertest
