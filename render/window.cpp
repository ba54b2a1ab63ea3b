#include "render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/core/log.h"
#include "render/gl.h"

namespace render {

namespace {

constexpr const char* kNoDisplayAdvice = "; run with --headless, or under xvfb-run";

// Keeps the OpenGL driver (Mesa's *_dri.so, loaded with the first context) mapped for the rest
// of the process. Without this each window's close unloads it and the next one loads and
// compiles it again, and leak checkers at exit can no longer tell the driver's own leftovers
// from ours.
void KeepGlDriverLoaded() {
#if defined(__linux__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr)
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The remembered placement while it still fits one display, else portrait (9:16) at most
// kFitHeight of the first display's usable height and width, centred.
WindowPlacement ChoosePlacement(const WindowOptions& options) {
  auto atLeastMinimum = [&options](WindowPlacement p) {
    p.width = std::max(p.width, options.minWidth);
    p.height = std::max(p.height, options.minHeight);
    return p;
  };
  if (options.remembered && options.remembered->width > 0 && options.remembered->height > 0) {
    const WindowPlacement r = atLeastMinimum(*options.remembered);
    const SDL_Point centre{r.x + r.width / 2, r.y + r.height / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(i, &usable) != 0) continue;
      if (SDL_PointInRect(&centre, &usable) && r.width <= usable.w && r.height <= usable.h) return r;
    }
  }
  SDL_Rect usable{0, 0, options.width, options.height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return atLeastMinimum({SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height});
  int height = static_cast<int>(usable.h * Window::kFitHeight);
  int width = height * 9 / 16;
  if (width > static_cast<int>(usable.w * Window::kFitHeight)) {
    width = static_cast<int>(usable.w * Window::kFitHeight);
    height = width * 16 / 9;
  }
  const WindowPlacement fitted = atLeastMinimum({0, 0, width, height});
  return {usable.x + (usable.w - fitted.width) / 2, usable.y + (usable.h - fitted.height) / 2, fitted.width,
          fitted.height};
}

}  // namespace

engine::Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
  // Without a display SDL would fall back to drawing nowhere (its offscreen driver), after
  // probing for Wayland noisily; say plainly what is missing instead. Asking for a driver by
  // name (SDL_VIDEODRIVER) is taken as knowing what one does.
  const bool driverChosen = Set("SDL_VIDEODRIVER");
  if (!driverChosen && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
    return engine::Error{std::string("no display to open the window on (DISPLAY is not set)") + kNoDisplayAdvice};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return engine::Error{std::string("no display to open the window on (") + SDL_GetError() + ")" + kNoDisplayAdvice};
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return engine::Error{"no display to open the window on (none answered at DISPLAY or WAYLAND_DISPLAY)" +
                         std::string(kNoDisplayAdvice)};
  }
  // Gamepads are optional: a machine without them still gets its window.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    engine::Log::Info("window: no gamepad support (", SDL_GetError(), ")");

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Colour only: the depth of the 3D view lives in the offscreen pictures. A window without
  // depth lets a software renderer take its fast path for the copy into it.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const WindowPlacement place = options.fitDisplay
                                    ? ChoosePlacement(options)
                                    : WindowPlacement{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                                      options.height};
  std::unique_ptr<Window> window(new Window());
  window->_window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
  if (window->_window == nullptr)
    return engine::Error{std::string("cannot create the window (") + SDL_GetError() + ")"};
  if (options.minWidth > 0 || options.minHeight > 0)
    SDL_SetWindowMinimumSize(window->_window, std::max(options.minWidth, 1), std::max(options.minHeight, 1));
  window->_context = SDL_GL_CreateContext(window->_window);
  if (window->_context == nullptr)
    return engine::Error{std::string("OpenGL 3.3 core is not available (") + SDL_GetError() + ")"};
  SDL_GL_MakeCurrent(window->_window, window->_context);
  KeepGlDriverLoaded();
  if (epoxy_gl_version() < 33)
    return engine::Error{"OpenGL 3.3 core is not available (the context has " +
                         std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10) + ")"};
  if (options.vsync) {
    // Adaptive sync where the driver has it, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  engine::Log::Info("window: OpenGL ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), " (", driver, ")");
  return window;
}

Window::~Window() {
  if (_context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window != nullptr) SDL_DestroyWindow(_window);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(_window, &width, &height); }

bool Window::Fullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::SetFullscreen(bool fullscreen) {
  SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

WindowPlacement Window::Placement() const {
  WindowPlacement p;
  SDL_GetWindowPosition(_window, &p.x, &p.y);
  SDL_GetWindowSize(_window, &p.width, &p.height);
  return p;
}

bool Window::Minimized() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0; }

void Window::Swap() { SDL_GL_SwapWindow(_window); }

}  // namespace render
