#pragma once
// The bare window both floors of the render bench draw into: the game's OpenGL version and
// profile, double-buffered, no depth or stencil, and nothing of the engine. SDL's video must be
// initialised first. Null on failure (SDL_GetError says why).

#include <SDL.h>

namespace bench {

struct BareWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

inline BareWindow OpenBareWindow(const char* title, int width, int height) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  BareWindow bare;
  bare.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (bare.window != nullptr) bare.context = SDL_GL_CreateContext(bare.window);
  if (bare.context != nullptr) SDL_GL_SetSwapInterval(0);
  return bare;
}

}  // namespace bench
