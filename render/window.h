#pragma once
// The SDL window with its OpenGL 3.3 core context. One at a time per process.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/result.h"
#include "render/render_quality.h"

struct SDL_Window;

namespace render {

/// Where a window stands on the desktop, in window coordinates.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowOptions {
  std::string title = "Bridgefall";
  /// Portrait, like the phone the game was laid out for. Used as given unless fitDisplay.
  int width = 540;
  int height = 960;
  /// Choose the size: `remembered` if it still lies on a display and fits it, else portrait at
  /// about kFitHeight of the display's usable height, centred.
  bool fitDisplay = false;
  std::optional<WindowPlacement> remembered;
  /// The smallest size the player can make it (0: none).
  int minWidth = 0;
  int minHeight = 0;
  /// Play sound on the default audio device (the game; tests stay silent).
  bool audio = false;
  bool vsync = true;
  bool fullscreen = false;
  /// Not shown on the desktop (tests and benchmarks still render offscreen).
  bool hidden = false;
  /// What the picture costs; unset: DefaultQuality for the OpenGL renderer the window gets.
  std::optional<RenderQuality> quality;
  /// Draw every frame offscreen and copy it in (the frame's one full-screen copy), so that
  /// GameWindow::Capture returns it on any driver. Without it a 3D view below full scale (drawn in
  /// a smaller picture of its own and stretched in) goes straight into the window, and Capture
  /// reads the window's back buffer, which holds the last frame where swapping copies it out
  /// (Mesa's software renderers; not every GPU driver). A full-scale view is always drawn
  /// offscreen, as the window has no depth buffer (the copy resolves any samples).
  bool keepFrames = false;
  /// False: the game's input comes from elsewhere (a replay), and the window feeds it none.
  bool feedInput = true;
  /// This run's recording, named beside every F12 screenshot so a bug report can attach both.
  std::string runRecording;
  /// Where linked shader programs are kept for the next start (render/shader.h); unset: the
  /// user's cache folder (Shader::DefaultProgramCache); empty: nowhere.
  std::optional<std::filesystem::path> programCache;
};

class Window {
 public:
  static constexpr double kFitHeight = 0.9;

  /// Fails with one line that names the cause, "no display ..." when there is no display.
  static engine::Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Handle() const { return _window; }
  void* GlContext() const { return _context; }
  /// Size of the drawable area in pixels.
  void DrawableSize(int& width, int& height) const;
  bool Fullscreen() const;
  void SetFullscreen(bool fullscreen);
  /// Size and position in window coordinates, as the player left them.
  WindowPlacement Placement() const;
  bool Minimized() const;
  void Swap();

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
};

}  // namespace render
