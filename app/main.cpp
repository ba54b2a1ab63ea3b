// bridgefall: the game, in a window or headless, played by a person or by the autoplay bot.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "app/autoplay.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#if BF_HAVE_RENDER
#include "render/game_window.h"
#endif

namespace {

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "bridgefall";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "bridgefall";
  return std::filesystem::current_path() / "bridgefall-save";
}

/// "540x960" as (540, 960); nothing for anything else.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  int width = 0, height = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X')) return {};
  if (width < 64 || height < 64 || width > 16384 || height > 16384) return {};
  return std::pair{width, height};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Bridgefall: mine, buy units, take the enemy's towers."};
  bool headless = false;
  bool autoplay = false;
  int frames = 0;
  std::string saveDir = DefaultSaveDir().string();
  std::string dataDir;
  uint64_t seed = 0x5eed;
  std::string screenshot;
  bool dev = false;
  std::string windowSize;
  cli.add_flag("--headless", headless, "Run without a window, on the simulated clock");
  cli.add_flag("--autoplay", autoplay, "The bot plays (headless: one line per level event and a summary on standard output)");
  cli.add_option("--frames", frames, "Stop after this many frames (0: run until closed)")->check(CLI::NonNegativeNumber);
  cli.add_option("--save-dir", saveDir, "Folder for prefs.json, analytics.db and the log")->capture_default_str();
  cli.add_option("--data-dir", dataDir, "Folder of the authored data (default: the source tree's content/data)");
  cli.add_option("--seed", seed, "Seed of the random number generator")->capture_default_str();
  cli.add_option("--screenshot", screenshot,
                 "Render --frames N frames (default 1) in the window, write the last one to this PNG file and exit");
  cli.add_flag("--dev", dev, "Developer inputs: right mouse button loses the level, F1 reloads the scene");
  cli.add_option("--window-size", windowSize, "Window size WIDTHxHEIGHT (default: portrait, fitting the display)")
      ->check([](const std::string& s) { return ParseSize(s) ? std::string() : std::string("expected WIDTHxHEIGHT, e.g. 540x960"); });
  cli.footer(
      "Controls:\n"
      "  drag, WASD, arrow keys, gamepad left stick   walk\n"
      "  tap / click                                  start the level; press buttons\n"
      "  Space, Enter, gamepad A                      start the level; the win screen's plain claim\n"
      "  1, 2, 3, gamepad X, Y, B                     the shop's unit buttons while the panel is shown\n"
      "  Escape, gamepad Start, pause button          pause / resume (Resume, Settings, Quit)\n"
      "  five quick taps on the top-right corner      cheat menu\n"
      "  F3 developer overlay, F11 fullscreen, F12 screenshot into the save folder\n"
      "  with --dev: right mouse button loses the level, F1 reloads the scene");
  CLI11_PARSE(cli, argc, argv);
  if (!screenshot.empty() && headless) {
    std::cerr << "bridgefall: --screenshot draws in the window; leave out --headless\n";
    return 2;
  }
  if (!screenshot.empty() && frames == 0) frames = 1;

  engine::RuntimeOptions options;
  // A screenshot run is reproducible: the same frames on the simulated clock whatever the machine.
  options.simulatedClock = headless || !screenshot.empty();
  options.saveDir = saveDir;
  options.dataDir = dataDir;
  options.seed = seed;
#ifdef NDEBUG
  options.developerInputs = dev;
#else
  options.developerInputs = true;  // debug builds are for developers
#endif
  engine::Runtime runtime(options);
  content::RegisterScenes(runtime);

#if BF_HAVE_RENDER
  std::unique_ptr<render::GameWindow> window;  // goes before the runtime
  if (!headless) {
    render::WindowOptions windowOptions;
    windowOptions.vsync = screenshot.empty();  // a screenshot run need not wait for the display
    windowOptions.audio = screenshot.empty();
    if (const auto size = ParseSize(windowSize)) {
      windowOptions.width = size->first;
      windowOptions.height = size->second;
    } else {
      // A screenshot keeps the default size unless told, so it is the same on every machine.
      windowOptions.fitDisplay = screenshot.empty();
    }
    if (screenshot.empty()) {
      // What a player can shrink it to: below this the portrait layout's text gets too small.
      windowOptions.minWidth = 360;
      windowOptions.minHeight = 640;
    }
    auto opened = render::GameWindow::Open(runtime, windowOptions);
    if (!opened) {
      std::cerr << "bridgefall: " << opened.ErrorMessage() << "\n";
      return 1;
    }
    window = std::move(opened.Value());
  }
#else
  if (!headless) {
    std::cerr << "bridgefall: this build has no window (SDL2, libepoxy or Dear ImGui was missing); run with --headless\n";
    return 1;
  }
#endif
  std::unique_ptr<app::Autoplay> bot;  // goes before the runtime
  if (autoplay) {
    app::Autoplay::Reporter report;
    if (headless) {
      report = [](const std::string& line) { std::cout << line << std::endl; };
      // The demo's lines are on standard output; the log file still gets every line.
      engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    }
    bot = std::make_unique<app::Autoplay>(runtime, std::move(report));
  }
  runtime.LoadSceneNow(content::kGameScene);
  if (frames > 0) {
    runtime.RunFrames(frames);
  } else {
    while (!runtime.QuitRequested()) runtime.Frame();
  }
  if (bot) {
    if (headless)
      std::cout << bot->Summary() << std::endl;
    else
      engine::Log::Info(bot->Summary());
  }
#if BF_HAVE_RENDER
  if (!screenshot.empty()) {
    if (engine::Status s = window->SaveScreenshot(screenshot); !s) {
      std::cerr << "bridgefall: " << s.ErrorMessage() << "\n";
      return 1;
    }
  }
#endif
  return 0;
}
