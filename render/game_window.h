#pragma once
// The game's window: opens an SDL window with an OpenGL 3.3 core context, and from then on, in
// every frame of the runtime, polls input (Phase::Input) and draws the scene, the UI and the
// developer windows (Phase::Render). Closing it asks the runtime to quit.
//
// Keys of its own: F3 developer overlay, F11 fullscreen, F12 screenshot into the save folder.
// A window opened to fit the display (WindowOptions::fitDisplay) comes back where the player
// left it: its placement is kept in the settings. With WindowOptions::audio it also plays the
// engine's audio output, on a device opened at its second frame (so the first is not kept
// waiting); what starts playing before that is heard from its start.
// This header is free of SDL, OpenGL and ImGui, so app/ can include it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/result.h"
#include "render/image.h"
#include "render/window.h"

namespace engine {
class Runtime;
}

namespace render {

/// What the last frame cost and held.
struct FrameInfo {
  double frameMilliseconds = 0;    // wall time from one frame's start to the next
  double physicsMilliseconds = 0;  // from the end of input to the end of the last physics step:
                                   // starts, fixed updates and the physics world
  double renderMilliseconds = 0;   // drawing and presenting
  double framesPerSecond = 0;      // smoothed
  size_t objects = 0;
  int drawCalls = 0;
  int instances = 0;
  bool shadowMapDrawn = false;  // not when the casters and the light were as in the last one
};

class GameWindow {
 public:
  /// Opens the window and hooks it into `runtime`'s frames. The window must be destroyed before
  /// the runtime. Fails with one line that names the cause.
  static engine::Result<std::unique_ptr<GameWindow>> Open(engine::Runtime& runtime, const WindowOptions& options = {});
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  /// The last rendered frame as the player saw it (3D view, UI and developer windows); see
  /// WindowOptions::keepFrames for the drivers where that needs the frames kept.
  Image Capture() const;
  /// Writes the last rendered frame as a PNG.
  engine::Status SaveScreenshot(const std::filesystem::path& path) const;

  /// Adds a developer window drawn with ImGui calls every frame, for the cheat menu. `draw` runs
  /// inside the frame's ImGui frame (after the game's UI, so on top of it) and may call any
  /// ImGui function, so the code that adds one lives in render/.
  int AddPanel(std::function<void()> draw);
  void RemovePanel(int id);

  /// Where the window stands now, in window coordinates.
  WindowPlacement Placement() const;

  bool DeveloperOverlay() const;
  void SetDeveloperOverlay(bool visible);

  const FrameInfo& LastFrame() const;

  /// The quality in use (see RenderQuality), and another from the next frame on.
  RenderQuality Quality() const;
  engine::Status SetQuality(const RenderQuality& quality);
  /// The OpenGL renderer, as GL_RENDERER names it.
  const std::string& RendererName() const;
  /// Blocks until the GPU has finished every frame so far, so a timing includes the drawing.
  void WaitForGpu() const;

 private:
  struct Impl;
  explicit GameWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace render
