// Headless speed: game seconds per wall second over a typical autoplay level (the third of the
// list, the first that is no tutorial), from a fresh save folder, from the tap on the start
// screen to the level's end. Its floor is real time: one game second per wall second.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "app/autoplay.h"
#include "bench/bench_line.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"

int main() {
  namespace fs = std::filesystem;
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  const fs::path save = fs::temp_directory_path() / ("bf-bench-headless-" + std::to_string(std::random_device{}()));
  double gameSeconds = 0, wallSeconds = 0;
  int ended = 0;
  {
    engine::RuntimeOptions options;
    options.saveDir = save;
    options.logToFile = false;
    engine::Runtime runtime(options);
    engine::Prefs::Current().SetInt("CurrentLevel", 2);
    content::RegisterScenes(runtime);
    app::Autoplay bot(runtime);
    runtime.LoadSceneNow(content::kGameScene);
    // Up to the start of the level: the build and the start screen are not what is measured.
    for (int i = 0; i < 600 && bot.Counts().levelsStarted == 0; ++i) runtime.Frame();
    const double startedAt = runtime.GameTime();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 60 * 600 && bot.Counts().levelsWon + bot.Counts().levelsLost == 0; ++i) runtime.Frame();
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    gameSeconds = runtime.GameTime() - startedAt;
    ended = bot.Counts().levelsWon + bot.Counts().levelsLost;
  }
  std::error_code ec;
  fs::remove_all(save, ec);
  std::fprintf(stderr, "headless level: %.1f game s in %.3f wall s%s\n", gameSeconds, wallSeconds,
               ended > 0 ? "" : " (the level did not end)");
  bench::PrintLine("headless_speed", gameSeconds / wallSeconds, "game_s/wall_s", 1.0);
  return ended > 0 ? 0 : 1;
}
