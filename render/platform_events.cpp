/*
 * Builds SDL input events by hand and pushes them onto SDL's queue. Each function fills a zeroed
 * event for its kind, and all but the quit event carry the id of the window from FocusedWindow.
 * Nothing is kept between calls, so a press lasts until the caller posts the matching release.
 */
#include "render/platform_events.h"

#include <SDL.h>

#include "render/sdl_input.h"

namespace render::platform {

namespace {
// Goes by the current OpenGL context, not by keyboard focus; without one the id is 0, which SDL
// gives to no window.
Uint32 FocusedWindow() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  return window != nullptr ? SDL_GetWindowID(window) : 0;
}
}  // namespace

void PostKey(engine::Key key, bool pressed) {
  SDL_Event event{};
  event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = FocusedWindow();
  event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = SdlFromKey(key);
  event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
  SDL_PushEvent(&event);
}

void PostMouseMove(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = FocusedWindow();
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void PostMouseButton(int x, int y, int button, bool pressed) {
  // SDL counts the middle button as 2 and the right as 3, so `button` 1 has to become 3 here.
  static constexpr Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  if (button < 0 || button > 2) return;
  SDL_Event event{};
  event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = FocusedWindow();
  event.button.button = kButtons[button];
  event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void PostFinger(int64_t fingerId, engine::TouchPhase phase, float x, float y) {
  SDL_Event event{};
  switch (phase) {
    case engine::TouchPhase::Began: event.type = SDL_FINGERDOWN; break;
    // A canceled touch is posted as a lift, so the finger does not stay down for the reader.
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled: event.type = SDL_FINGERUP; break;
    default: event.type = SDL_FINGERMOTION; break;
  }
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = fingerId;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.windowID = FocusedWindow();
  SDL_PushEvent(&event);
}

void PostQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

}  // namespace render::platform
