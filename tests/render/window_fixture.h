#pragma once
// A fresh runtime with the game's window open on it (small and hidden, so tests stay quick).
// Needs a display: the test run starts Xvfb when there is none.

#include <memory>

#include <gtest/gtest.h>

#include "render/game_window.h"
#include "runtime_fixture.h"

namespace rendertest {

class WindowTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    windowOptions.width = 270;
    windowOptions.height = 480;
    windowOptions.vsync = false;
    windowOptions.hidden = true;
    ConfigureWindow(windowOptions);
    auto opened = render::GameWindow::Open(Rt(), windowOptions);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    window = std::move(opened.Value());
  }
  void TearDown() override {
    window.reset();
    RuntimeTest::TearDown();
  }
  /// Change the window before it opens.
  virtual void ConfigureWindow(render::WindowOptions&) {}

  /// Runs `n` frames and returns the last one as the player saw it.
  render::Image RenderFrames(int n = 1) {
    Frames(n);
    return window->Capture();
  }

  render::WindowOptions windowOptions;
  std::unique_ptr<render::GameWindow> window;
};

}  // namespace rendertest
