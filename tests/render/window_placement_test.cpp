// The window a player opens: portrait and fitting the display the first time, then back where
// it was left, as long as that still fits a display. Windows of a given size (tests, screenshots)
// keep their size and remember nothing.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/core/settings.h"
#include "engine/view/display_options.h"
#include "diorama.h"
#include "window_fixture.h"

using namespace rendertest;
namespace settings = engine::settings;

namespace {

class FittedWindowTest : public WindowTest {
 protected:
  void ConfigureWindow(render::WindowOptions& o) override {
    o.fitDisplay = true;
    o.minWidth = 360;
    o.minHeight = 640;
  }
};

class RememberedWindowTest : public FittedWindowTest {
 protected:
  void ConfigureWindow(render::WindowOptions& o) override {
    FittedWindowTest::ConfigureWindow(o);
    engine::Prefs& prefs = engine::Prefs::Current();
    settings::kWindowX.Set(prefs, 40);
    settings::kWindowY.Set(prefs, 30);
    settings::kWindowWidth.Set(prefs, 420);
    settings::kWindowHeight.Set(prefs, 700);
  }
};

}  // namespace

TEST_F(FittedWindowTest, TheFirstWindowIsPortraitAndFitsTheDisplay) {
  const render::WindowPlacement p = window->Placement();
  // The test run's X screen is 1280 × 1024 or larger: 90 % of its height, nine by sixteen.
  EXPECT_GT(p.height, p.width);
  EXPECT_NEAR(static_cast<double>(p.width) / p.height, 9.0 / 16.0, 0.01);
  EXPECT_GE(p.height, 640);
  EXPECT_LE(p.height, 1920);
  const render::Image frame = RenderFrames(1);
  EXPECT_EQ(frame.width, engine::Screen::Width()) << "the picture has the window's size";
  EXPECT_EQ(frame.height, engine::Screen::Height());

  window.reset();  // closing remembers it
  const engine::Prefs& prefs = engine::Prefs::Current();
  EXPECT_EQ(settings::kWindowWidth.Get(prefs), p.width);
  EXPECT_EQ(settings::kWindowHeight.Get(prefs), p.height);
  EXPECT_TRUE(prefs.HasKey(settings::kWindowX.key));
}

TEST_F(RememberedWindowTest, AWindowComesBackAtTheSizeItWasLeft) {
  const render::WindowPlacement p = window->Placement();
  EXPECT_EQ(p.width, 420);
  EXPECT_EQ(p.height, 700);
}

TEST_F(WindowTest, AWindowOfAGivenSizeRemembersNothing) {
  EXPECT_EQ(window->Placement().width, 270);
  EXPECT_EQ(window->Placement().height, 480);
  window.reset();
  EXPECT_FALSE(engine::Prefs::Current().HasKey(settings::kWindowWidth.key));
}

namespace {

// SDL looks for the audio driver named here, finds none, and the game goes on without sound.
class SoundlessMachineTest : public AudioWindowTest {
 protected:
  SoundlessMachineTest() : AudioWindowTest("no-such-driver") {}
};

}  // namespace

TEST_F(SoundlessMachineTest, AMachineWithoutAnAudioDevicePlaysSilentlyWithOneLogLine) {
  const render::Image frame = RenderFrames(3);
  EXPECT_EQ(frame.width, 270);
  EXPECT_EQ(log->Count("sound: no audio device"), 1);
  EXPECT_EQ(log->Count("playing silently"), 1);
}

TEST_F(WindowTest, TheFrameRateCounterShowsInTheBottomLeftCornerWhenAsked) {
  auto whiteIn = [](const render::Image& image) {
    int white = 0;
    for (int y = image.height - 40; y < image.height; ++y)
      for (int x = 0; x < 90; ++x) {
        const render::Rgba p = image.At(x, y);
        white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
      }
    return white;
  };
  // A plain dark backdrop for the white digits.
  MakeCamera(GetScene(), {0, 0, -10}, {0, 0, 0});
  MakeShape(GetScene(), engine::PrimitiveShape::Box, {0, 0, 5}, {60, 60, 1}, {0.1f, 0.1f, 0.15f, 1.0f},
            engine::SurfaceStyle::Unlit);
  EXPECT_EQ(whiteIn(RenderFrames(2)), 0);
  engine::DisplayOptions::Get().SetFrameRateOverlay(true);
  EXPECT_GT(whiteIn(RenderFrames(2)), 20);
}
