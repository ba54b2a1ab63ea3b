// What the window costs on this machine's OpenGL (Mesa's llvmpipe when there is no GPU), each
// against its floor measured in the same run:
//
//   render_empty_frame  the engine's frame of an empty scene (clear, UI pass, the copy to the
//                       window, swap) against a bare SDL2 + GL clear and swap of the same window
//   render_game_frame   a frame of play (the first level, after the autoplay bot answered the
//                       consent window, tapped to start and played a few seconds; the bot left
//                       before the frames are timed) against the engine's empty frame
//   render_start_frame  the first run's start screen: the level behind the consent window, its
//                       dimmed backdrop over the whole screen; against the engine's empty frame
//   first_frame         from starting the program to its first game frame done, against the
//                       smallest SDL2 + GL program (gl_floor) showing its first cleared frame
//   peak_memory         the most memory that program held (its first 120 frames) against
//                       gl_floor's
//
// One JSON line each on stdout: {"name","value","unit","floor","ratio"}; notes on stderr. Needs a
// display (scripts/bench starts Xvfb when there is none). The quality is the window's default for
// its renderer; BF_QUALITY (auto, low or high) picks one of the settings menu's choices instead,
// and BF_MSAA, BF_SHADOW (0: no shadows), BF_SCALE and BF_DETAIL (full or coarse) then set the
// samples, the shadow map's size, the 3D picture's scale and the meshes' detail.

#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "bench/bare_window.h"
#include "bench/bench_line.h"
#include "bench/peak_memory.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "render/game_window.h"
#include "render/gl.h"

extern char** environ;

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540, kHeight = 960;
constexpr int kFrames = 120;
constexpr int kPlayFrames = 360;  // six seconds of play: the character out mining, units on the way

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Line(const char* name, double value, const char* unit, double floor) { bench::PrintLine(name, value, unit, floor); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// --- The floor of a frame: a bare clear and swap --------------------------------------------

double BareFrame() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0.0;
  const bench::BareWindow bare = bench::OpenBareWindow("floor", kWidth, kHeight);
  SDL_Window* window = bare.window;
  SDL_GLContext context = bare.context;
  double ms = 0.0;
  if (context != nullptr) {
    auto frame = [&] {
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) {
      }
      glClearColor(0.6f, 0.8f, 0.9f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      SDL_GL_SwapWindow(window);
      glFinish();
    };
    for (int i = 0; i < 10; ++i) frame();
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) frame();
    ms = Milliseconds(Clock::now() - start) / kFrames;
    SDL_GL_DeleteContext(context);
  }
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ms;
}

// --- The engine's frames --------------------------------------------------------------------

render::WindowOptions Options() {
  render::WindowOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.vsync = false;  // the work, not the display's refresh
  return options;
}

// The window's default quality, or the menu's choice BF_QUALITY, with BF_MSAA, BF_SHADOW,
// BF_SCALE (the 3D picture's scale) and BF_DETAIL put in its place when set, to compare settings
// on the same renderer.
void AdjustQuality(render::GameWindow& window) {
  render::RenderQuality q = window.Quality();
  const char* choice = std::getenv("BF_QUALITY");
  const char* msaa = std::getenv("BF_MSAA");
  const char* shadow = std::getenv("BF_SHADOW");
  const char* scale = std::getenv("BF_SCALE");
  const char* detail = std::getenv("BF_DETAIL");
  if (choice == nullptr && msaa == nullptr && shadow == nullptr && scale == nullptr && detail == nullptr) return;
  if (choice != nullptr) {
    const engine::GraphicsQuality graphics = std::strcmp(choice, "low") == 0    ? engine::GraphicsQuality::Low
                                             : std::strcmp(choice, "high") == 0 ? engine::GraphicsQuality::High
                                                                                : engine::GraphicsQuality::Auto;
    q = render::QualityFor(graphics, window.RendererName());
  }
  if (msaa != nullptr) q.msaaSamples = std::atoi(msaa);
  if (shadow != nullptr) {
    q.shadowMapSize = std::atoi(shadow);
    q.shadows = q.shadowMapSize > 0;
  }
  if (scale != nullptr) q.renderScale = static_cast<float>(std::atof(scale));
  if (detail != nullptr)
    q.detail = std::strcmp(detail, "coarse") == 0 ? render::MeshDetail::Coarse : render::MeshDetail::Full;
  if (!window.SetQuality(q)) std::cerr << "bench_render: the quality asked was refused\n";
}

// Also notes on stderr how much of the frame the window's render phase took (drawing,
// presenting) and the rest (input, the game's own work), to tell the renderer's share apart.
double TimeFrames(Runtime& runtime, render::GameWindow& window, int frames, const char* what) {
  for (int i = 0; i < 5; ++i) runtime.Frame();
  window.WaitForGpu();
  double render = 0.0;
  auto threadCpu = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  auto processCpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  const double cpu0 = threadCpu(), all0 = processCpu();
  const auto start = Clock::now();
  int shadowMaps = 0;
  for (int i = 0; i < frames; ++i) {
    runtime.Frame();
    render += window.LastFrame().renderMilliseconds;
    shadowMaps += window.LastFrame().shadowMapDrawn ? 1 : 0;
    window.WaitForGpu();
  }
  const double ms = Milliseconds(Clock::now() - start) / frames;
  std::cerr << "bench_render: " << what << " frame " << ms << " ms, of it " << render / frames
            << " ms in the render phase; CPU " << (threadCpu() - cpu0) / frames << " ms on the main thread, "
            << (processCpu() - all0) / frames << " ms in all threads; a shadow map drawn in " << shadowMaps << " of "
            << frames << " frames\n";
  return ms;
}

// The child run for first_frame and peak_memory: the game as it starts, first frame, then more.
int FirstFrameChild() {
  Log::SetConsoleLevel(LogLevel::Error);
  RuntimeOptions options;
  options.simulatedClock = true;
  options.logToFile = false;
  Runtime runtime(options);
  content::RegisterScenes(runtime);
  auto window = render::GameWindow::Open(runtime, Options());
  if (!window) return 1;
  AdjustQuality(*window.Value());
  runtime.LoadSceneNow(content::kGameScene);
  runtime.Frame();
  window.Value()->WaitForGpu();
  const auto done = Clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(done).count()));
  std::fflush(stdout);
  for (int i = 0; i < kFrames; ++i) runtime.Frame();
  window.Value()->WaitForGpu();
  std::printf("%ld\n", bench::PeakKilobytes());
  std::fflush(stdout);
  std::_Exit(0);  // the peak is reached; teardown is no part of it
}

// --- Child programs -------------------------------------------------------------------------

struct ChildRun {
  double firstFrameMs = 0.0;
  double peakMegabytes = 0.0;
  bool ok = false;
};

// Starts `program` (argument `arg` unless empty) and waits for it: the time from the start to
// the steady-clock moment it prints first, and the peak resident memory it prints next.
ChildRun Run(const std::string& program, const std::string& arg) {
  ChildRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  if (!arg.empty()) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long long doneNs = 0;
  long peakKilobytes = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%lld %ld", &doneNs, &peakKilobytes) != 2 || peakKilobytes <= 0)
    return run;
  const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  run.firstFrameMs = static_cast<double>(doneNs - startNs) / 1e6;
  run.peakMegabytes = static_cast<double>(peakKilobytes) / 1024.0;
  run.ok = true;
  return run;
}

void MeasureStart(const std::string& self) {
  const std::string floorProgram = (std::filesystem::path(self).parent_path() / "gl_floor").string();
  std::vector<double> engineMs, engineMb, floorMs, floorMb;
  for (int i = 0; i < 3; ++i) {
    // Alternating, so that a busy moment of the machine falls on both.
    const ChildRun e = Run(self, "--first-frame");
    const ChildRun f = Run(floorProgram, "");
    if (e.ok) {
      engineMs.push_back(e.firstFrameMs);
      engineMb.push_back(e.peakMegabytes);
    }
    if (f.ok) {
      floorMs.push_back(f.firstFrameMs);
      floorMb.push_back(f.peakMegabytes);
    }
  }
  if (engineMs.empty() || floorMs.empty()) {
    std::cerr << "bench_render: the first-frame runs failed (is " << floorProgram << " built?)\n";
    return;
  }
  Line("first_frame", Median(engineMs), "ms", Median(floorMs));
  Line("peak_memory", Median(engineMb), "MB", Median(floorMb));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--first-frame") == 0) return FirstFrameChild();
  Log::SetConsoleLevel(LogLevel::Warning);
  const double bare = BareFrame();

  double empty = 0.0, start = 0.0, game = 0.0;
  {
    RuntimeOptions options;
    options.simulatedClock = true;
    options.logToFile = false;
    Runtime runtime(options);
    content::RegisterScenes(runtime);
    auto window = render::GameWindow::Open(runtime, Options());
    if (!window) {
      std::cerr << "bench_render: " << window.ErrorMessage() << "\n";
      return 1;
    }
    render::GameWindow& w = *window.Value();
    AdjustQuality(w);
    const render::RenderQuality q = w.Quality();
    std::cerr << "bench_render: " << w.RendererName() << ", " << q.msaaSamples << " samples, "
              << (q.shadows ? "a " + std::to_string(q.shadowMapSize) + " shadow map" : std::string("no shadows")) << ", "
              << (q.detail == render::MeshDetail::Full ? "full" : "coarse") << " meshes, the 3D picture at "
              << q.renderScale << " of the window\n";
    empty = TimeFrames(runtime, w, kFrames, "empty");
    runtime.LoadSceneNow(content::kGameScene);
    runtime.RunFrames(60);  // the level built and its camera settled
    start = TimeFrames(runtime, w, kFrames, "start");
    {
      app::Autoplay bot(runtime);
      runtime.RunFrames(kPlayFrames);
    }
    game = TimeFrames(runtime, w, kFrames, "game");
    std::cerr << "bench_render: game frame " << w.LastFrame().drawCalls << " draws, " << w.LastFrame().instances
              << " instances\n";
    window.Value().reset();
  }
  Line("render_empty_frame", empty, "ms", bare);
  Line("render_game_frame", game, "ms", empty);
  Line("render_start_frame", start, "ms", empty);
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  MeasureStart(error ? std::string(argv[0]) : self.string());
  return 0;
}
