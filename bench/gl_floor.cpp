// The smallest SDL2 + OpenGL program that shows what the game's window shows first: a window of
// the same size and context, one clear and one swap. bench_render runs it to measure the floor of
// the first frame and of the memory a window takes; it prints the steady clock (nanoseconds) at
// which its first frame was done, then its peak memory (kilobytes).
//
// Not a benchmark of its own (scripts/bench runs bench_* only).

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>

#include "bench/bare_window.h"
#include "bench/peak_memory.h"

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "gl_floor: %s\n", SDL_GetError());
    return 1;
  }
  const bench::BareWindow bare = bench::OpenBareWindow("Bridgefall", 540, 960);
  if (bare.context == nullptr) {
    std::fprintf(stderr, "gl_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = bare.window;
  SDL_GLContext context = bare.context;
  glClearColor(0.6f, 0.8f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  glFinish();
  const auto done = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(done).count()));
  std::printf("%ld\n", bench::PeakKilobytes());
  std::fflush(stdout);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
