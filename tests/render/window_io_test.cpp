// The window's dealings with the platform: opening without a display, screenshots, input from
// the platform's events into the game's input and UI, its own keys, closing, and haptic shakes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "diorama.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "kits/haptics/haptics.h"
#include "render/platform_events.h"
#include "window_fixture.h"

namespace rendertest {
namespace {

using engine::Key;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (_old) setenv(_name, _old->c_str(), 1);
    else unsetenv(_name);
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

using NoDisplay = testsupport::RuntimeTest;

TEST_F(NoDisplay, OpeningFailsWithOnePlainLine) {
  ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  auto window = render::GameWindow::Open(Rt());
  ASSERT_FALSE(window.Ok());
  EXPECT_EQ(window.ErrorMessage().rfind("no display", 0), 0u) << window.ErrorMessage();
  EXPECT_EQ(window.ErrorMessage().find('\n'), std::string::npos);
  EXPECT_NE(window.ErrorMessage().find("--headless"), std::string::npos) << "says what to do instead";
}

// The size fields of a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!in || !std::equal(signature, signature + 8, header)) return {0, 0};
  auto word = [&](int at) {
    return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) |
           uint32_t{header[at + 3]};
  };
  return {word(16), word(20)};
}

class WindowIo : public WindowTest {};

TEST_F(WindowIo, ScreenshotsArePngsOfTheWholeFrame) {
  BuildDiorama(GetScene());
  Frames(2);
  const auto path = saveDir / "shots" / "frame.png";
  ASSERT_TRUE(window->SaveScreenshot(path).Ok());
  EXPECT_EQ(PngSize(path), std::make_pair(270u, 480u));

  // F12 writes one into the save folder by itself.
  render::platform::PostKey(Key::F12, true);
  render::platform::PostKey(Key::F12, false);
  Frames(1);
  int shots = 0;
  for (const auto& entry : std::filesystem::directory_iterator(saveDir))
    if (entry.path().filename().string().rfind("screenshot-", 0) == 0) {
      ++shots;
      EXPECT_EQ(PngSize(entry.path()), std::make_pair(270u, 480u));
    }
  EXPECT_EQ(shots, 1);
}

TEST_F(WindowIo, PlatformKeysAndMouseButtonsReachTheGame) {
  auto& input = engine::InputSystem::Get();
  render::platform::PostKey(Key::W, true);
  Frames(1);
  EXPECT_TRUE(input.KeyDown(Key::W));
  EXPECT_TRUE(input.KeyHeld(Key::W));
  Frames(1);
  EXPECT_FALSE(input.KeyDown(Key::W));
  EXPECT_TRUE(input.KeyHeld(Key::W)) << "held until released";
  render::platform::PostKey(Key::W, false);
  render::platform::PostKey(Key::RightArrow, true);
  Frames(1);
  EXPECT_FALSE(input.KeyHeld(Key::W));
  EXPECT_TRUE(input.KeyUp(Key::W));
  EXPECT_TRUE(input.KeyHeld(Key::RightArrow));

  // The secondary button (the developer's forced loss) at a window point 40 from the left and
  // 100 from the top: the game sees pixels from the bottom-left.
  render::platform::PostMouseButton(40, 100, 1, true);
  Frames(1);
  EXPECT_TRUE(input.MouseDown(engine::MouseButton::Right));
  EXPECT_FALSE(input.MouseDown(engine::MouseButton::Left));
  EXPECT_EQ(input.MousePosition(), Vec2(40.0f, 480.0f - 100.0f));
  render::platform::PostMouseButton(40, 100, 1, false);
  Frames(1);
  EXPECT_FALSE(input.MouseHeld(engine::MouseButton::Right));
}

TEST_F(WindowIo, AClickOnTheWindowPressesTheButtonUnderIt) {
  auto& canvas = GetScene().CreateObject("Canvas").AddComponent<engine::Canvas>();
  auto& image = MakeElement<engine::Image>(GetScene(), canvas.transform(), {0.5f, 0.0f}, {0, 300}, {400, 200});
  auto& button = image.gameObject().AddComponent<engine::Button>();
  int clicks = 0;
  button.OnClick.Subscribe(&clicks, [&clicks] { ++clicks; });
  Frames(1);  // laid out
  const Vec2 center = engine::UiSystem::ScreenCenter(image.Rect());
  const int x = static_cast<int>(center.x), y = 480 - static_cast<int>(center.y);
  render::platform::PostMouseButton(x, y, 0, true);
  render::platform::PostMouseButton(x, y, 0, false);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  // The same click at the point mirrored top to bottom misses it.
  render::platform::PostMouseButton(x, 480 - y, 0, true);
  render::platform::PostMouseButton(x, 480 - y, 0, false);
  Frames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowIo, TouchesArePointersInScreenPixels) {
  auto& input = engine::InputSystem::Get();
  render::platform::PostFinger(7001, engine::TouchPhase::Began, 0.25f, 0.75f);
  Frames(1);
  ASSERT_EQ(input.Touches().size(), 1u);
  const engine::Touch first = input.Touches()[0];
  EXPECT_EQ(first.phase, engine::TouchPhase::Began);
  EXPECT_NEAR(first.position.x, 270.0f * 0.25f, 0.01f);
  EXPECT_NEAR(first.position.y, 480.0f * 0.25f, 0.01f);  // a quarter up from the bottom
  EXPECT_TRUE(input.PointerHeld(first.fingerId));
  // A second finger gets the next small id, whatever the platform's ids look like.
  render::platform::PostFinger(99999, engine::TouchPhase::Began, 0.5f, 0.5f);
  render::platform::PostFinger(7001, engine::TouchPhase::Moved, 0.3f, 0.75f);
  Frames(1);
  ASSERT_EQ(input.Touches().size(), 2u);
  EXPECT_NE(input.Touches()[0].fingerId, input.Touches()[1].fingerId);
  render::platform::PostFinger(7001, engine::TouchPhase::Ended, 0.3f, 0.75f);
  render::platform::PostFinger(99999, engine::TouchPhase::Ended, 0.5f, 0.5f);
  Frames(2);
  EXPECT_TRUE(input.Touches().empty());
}

TEST_F(WindowIo, F3ShowsTheDeveloperOverlay) {
  BuildDiorama(GetScene());
  const render::Image before = RenderFrames();
  EXPECT_FALSE(window->DeveloperOverlay());
  render::platform::PostKey(Key::F3, true);
  render::platform::PostKey(Key::F3, false);
  const render::Image after = RenderFrames(2);  // ImGui sizes a new window in its first frame
  EXPECT_TRUE(window->DeveloperOverlay());
  // Its dark panel sits in the top-left corner (the figures on it change from run to run, so
  // the whole corner is compared, not one pixel).
  auto brightness = [](const render::Image& image) {
    long sum = 0;
    for (int y = 12; y < 60; ++y)
      for (int x = 12; x < 110; ++x) sum += image.At(x, y).r + image.At(x, y).g + image.At(x, y).b;
    return sum / (48 * 98);
  };
  EXPECT_LT(brightness(after) + 150, brightness(before));
  EXPECT_EQ(window->LastFrame().objects, GetScene().ObjectCount());
  EXPECT_GT(window->LastFrame().instances, 50);
  EXPECT_LT(window->LastFrame().drawCalls, 40) << "instanced: a few draws for the whole island";
}

TEST_F(WindowIo, PanelsRunEveryFrameUntilRemoved) {
  int calls = 0;
  const int id = window->AddPanel([&calls] { ++calls; });
  Frames(3);
  EXPECT_EQ(calls, 3);
  window->RemovePanel(id);
  Frames(2);
  EXPECT_EQ(calls, 3);
}

TEST_F(WindowIo, ClosingTheWindowAsksTheGameToQuit) {
  EXPECT_FALSE(Rt().QuitRequested());
  render::platform::PostQuit();
  Frames(1);
  EXPECT_TRUE(Rt().QuitRequested());
}

TEST_F(WindowIo, HapticShakesMoveThePictureButNotTheCamera) {
  auto& camera = MakeCamera(GetScene(), {0, 0, -10}, {0, 0, 0});
  MakeShape(GetScene(), engine::PrimitiveShape::Box, {0, 0, 0}, Vec3(2.0f), {1, 0, 0, 1}, engine::SurfaceStyle::Unlit);
  const render::Image still = RenderFrames();
  kits::haptics::Haptics::Get().Shake(0.6f, 2.0f);
  const render::Image shaken = RenderFrames();
  int changed = 0;
  for (int y = 0; y < still.height; ++y)
    for (int x = 0; x < still.width; ++x) {
      const render::Rgba a = still.At(x, y), b = shaken.At(x, y);
      changed += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
    }
  EXPECT_GT(changed, 100) << "the box's edges moved";
  EXPECT_EQ(camera.transform().Position(), Vec3(0, 0, -10));
  // A pulse plays without a gamepad to rumble on.
  kits::haptics::Haptics::Play(kits::haptics::HapticType::MediumImpact);
  Frames(1);
  EXPECT_EQ(kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::MediumImpact), 1u);
}

}  // namespace
}  // namespace rendertest
