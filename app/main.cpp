// bridgefall: the game, in a window or headless.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace {

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "bridgefall";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "bridgefall";
  return std::filesystem::current_path() / "bridgefall-save";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Bridgefall: mine, buy units, take the enemy's towers."};
  bool headless = false;
  int frames = 0;
  std::string saveDir = DefaultSaveDir().string();
  std::string dataDir;
  uint64_t seed = 0x5eed;
  cli.add_flag("--headless", headless, "Run without a window, on the simulated clock");
  cli.add_option("--frames", frames, "Stop after this many frames (0: run until closed)")->check(CLI::NonNegativeNumber);
  cli.add_option("--save-dir", saveDir, "Folder for prefs.json, analytics.db and the log")->capture_default_str();
  cli.add_option("--data-dir", dataDir, "Folder of the authored data (default: the source tree's content/data)");
  cli.add_option("--seed", seed, "Seed of the random number generator")->capture_default_str();
  CLI11_PARSE(cli, argc, argv);

  engine::RuntimeOptions options;
  options.simulatedClock = headless;
  options.saveDir = saveDir;
  options.dataDir = dataDir;
  options.seed = seed;
  engine::Runtime runtime(options);
  content::RegisterScenes(runtime);

  if (!headless) {
    std::cerr << "bridgefall: this build has no window yet; run with --headless\n";
    return 1;
  }
  runtime.LoadSceneNow(content::kGameScene);
  if (frames > 0) {
    runtime.RunFrames(frames);
  } else {
    while (!runtime.QuitRequested()) runtime.Frame();
  }
  return 0;
}
