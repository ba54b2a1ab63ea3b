#pragma once
// A fresh runtime with the game's window open on it (small and hidden, so tests stay quick).
// Needs a display: the test run starts Xvfb when there is none.

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/screen.h"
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
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }
  /// Change the window before it opens.
  virtual void ConfigureWindow(render::WindowOptions&) {}

  /// Runs `n` frames and returns the last one as the player saw it. With BF_RENDER_TEST_DUMP
  /// set to a folder, every such frame is also written there, named after the test.
  render::Image RenderFrames(int n = 1);

  /// Where a world point lands in a captured picture (column, row from the top), through the
  /// main camera as it is now.
  static engine::Vec2 PixelOf(engine::Vec3 world);

  render::WindowOptions windowOptions;
  std::unique_ptr<render::GameWindow> window;

 private:
  int _dumps = 0;
};

/// A window with sound, SDL told to use the audio driver named (and the log watched).
class AudioWindowTest : public WindowTest {
 protected:
  explicit AudioWindowTest(const char* driver) : _driver(driver) {}
  void ConfigureWindow(render::WindowOptions& o) override {
    setenv("SDL_AUDIODRIVER", _driver, 1);
    o.audio = true;
    log = std::make_unique<testsupport::LogCapture>();
  }
  void TearDown() override {
    WindowTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }
  std::unique_ptr<testsupport::LogCapture> log;

 private:
  const char* _driver;
};

/// True when every channel of `pixel` is within `tolerance` (0-255) of `color` (0-1).
bool Near(render::Rgba pixel, engine::Vec4 color, int tolerance = 6);
/// The colour as 0-255 bytes, for messages.
std::string Describe(render::Rgba pixel);

}  // namespace rendertest
