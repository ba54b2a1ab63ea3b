// Headless speed: game seconds per wall second over a typical autoplay level (the third of the
// list, the first that is no tutorial), from a fresh save folder, from the tap on the start
// screen to the level's end. Its floor is real time: one game second per wall second. The level
// is played several times over, each in a runtime of its own (the same game every time, on the
// simulated clock); the line gives the median run, the spread goes to standard error.
//
//   bench_headless [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "app/autoplay.h"
#include "bench/bench_line.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"

namespace {

struct Run {
  double gameSeconds = 0, wallSeconds = 0;
  int ended = 0;
};

Run PlayLevel() {
  namespace fs = std::filesystem;
  const fs::path save = fs::temp_directory_path() / ("bf-bench-headless-" + std::to_string(std::random_device{}()));
  Run run;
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
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    run.gameSeconds = runtime.GameTime() - startedAt;
    run.ended = bot.Counts().levelsWon + bot.Counts().levelsLost;
  }
  std::error_code ec;
  fs::remove_all(save, ec);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 7);
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  std::vector<double> speeds;
  bool allEnded = true;
  for (int i = 0; i < runs; ++i) {
    const Run run = PlayLevel();
    std::fprintf(stderr, "headless level: %.1f game s in %.3f wall s%s\n", run.gameSeconds, run.wallSeconds,
                 run.ended > 0 ? "" : " (the level did not end)");
    speeds.push_back(run.gameSeconds / run.wallSeconds);
    allEnded = allEnded && run.ended > 0;
  }
  std::sort(speeds.begin(), speeds.end());
  std::fprintf(stderr, "headless speed over %d runs: %.1f to %.1f\n", runs, speeds.front(), speeds.back());
  bench::PrintLine("headless_speed", speeds[speeds.size() / 2], "game_s/wall_s", 1.0);
  return allEnded ? 0 : 1;
}
