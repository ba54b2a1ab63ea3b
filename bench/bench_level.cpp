// How a level's build grows with its size. A square level of ground with a row of towers on its
// far edge and a few stands of ore is played alone in the game scene, as an author's trial run
// does, and rebuilt the way a restart rebuilds it: both copies of the last build torn down, the
// game level and the enemy level built (their tiles trimming their walls against their
// neighbours), the first frames up to the laying of the bridges. Linear in tiles means 4 times
// the time for twice the side. One JSON line for each measure, the 50 x 50 level as the floor:
//   level_parse_100x100   the level's text read alone
//   level_prefab_100x100  one copy of the level built alone, in an empty scene, and one frame
//   level_build_100x100   the rebuild in the game scene
// With arguments it measures one thing only and says so on standard error (for a profiler):
//   bench_level <side>         the game scene's rebuild of a level of that side, once
//   bench_level <level file>   the same for that file (a shipped level, say)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_line.h"
#include "content/game_scene.h"
#include "content/level_templates.h"
#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "framework/flow/communicator.h"
#include "game/level/level_file.h"

namespace {

namespace fs = std::filesystem;

std::string LevelText(int side) {
  std::string text = "name: Bench\nlegend:\n  o = resource Iron 8 12\nmap:\n";
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      char cell = '.';
      if (z == side - 1 && x % 4 == 1) {
        cell = 'T';
      } else if (z == side / 2 && x % 7 == 3) {
        cell = 'S';
      } else if (z % 9 == 4 && x % 9 == 4) {
        cell = 'o';
      }
      text += cell;
    }
    text += '\n';
  }
  return text;
}

// Milliseconds to parse one level of `side` by `side` tiles: the median of `runs`.
double ParseMs(int side, int runs) {
  const std::string text = LevelText(side);
  bool parsed = true;
  const double s = bench::MedianSeconds(runs, [&] { parsed = parsed && LevelControl::ParseLevel("bench.txt", text); });
  return parsed ? s * 1000.0 : -1.0;
}

// Milliseconds to build one copy of a level of `side` by `side` tiles in an empty scene and run
// one frame: the median of `runs`.
double PrefabMs(int side, int runs) {
  const std::string text = LevelText(side);
  bool built = true;
  const double s = bench::MedianSeconds(runs, [&] {
    engine::RuntimeOptions options;
    options.logToFile = false;
    engine::Runtime runtime(options);
    content::RegisterBattleTemplates();
    auto file = LevelControl::ParseLevel("bench.txt", text);
    if (!file) {
      std::fprintf(stderr, "%s\n", file.ErrorMessage().c_str());
      built = false;
      return;
    }
    engine::Instantiate(content::LevelPrefab(file.Value()), engine::kVecZero, engine::kQuatIdentity);
    runtime.RunFrames(1);
  });
  return built ? s * 1000.0 : -1.0;
}

// One rebuild, as a restart makes it. Named, for a profiler.
[[gnu::noinline]] void Rebuild(engine::Runtime& runtime) {
  Tamsel::Scripts::Communicator::Instance().StartAgain();
  // Three frames: the bridges are laid at the first fixed step after the build.
  runtime.RunFrames(3);
}

// Milliseconds the game scene takes to rebuild the level in `levelFile`: the median of `runs`
// (after one build at the scene's start, which is not counted).
double RebuildMs(const fs::path& levelFile, int runs) {
  const fs::path save = fs::temp_directory_path() / ("bf-bench-level-" + std::to_string(std::random_device{}()));
  double ms = -1.0;
  {
    engine::RuntimeOptions options;
    options.saveDir = save;
    options.logToFile = false;
    engine::Runtime runtime(options);
    content::SceneOptions scene;
    scene.singleLevel = levelFile;
    content::RegisterScenes(runtime, scene);
    runtime.LoadSceneNow(content::kGameScene);
    runtime.RunFrames(3);
    if (!runtime.QuitRequested()) {
      ms = 1000.0 * bench::MedianSeconds(runs, [&] { Rebuild(runtime); });
    }
  }
  std::error_code ec;
  fs::remove_all(save, ec);
  return ms;
}

double RebuildMs(int side, int runs) {
  const fs::path file = fs::temp_directory_path() / ("bf-bench-level-" + std::to_string(side) + ".txt");
  std::ofstream(file) << LevelText(side);
  const double ms = RebuildMs(file, runs);
  std::error_code ec;
  fs::remove(file, ec);
  return ms;
}

void Line(const char* name, double value, double floor) { bench::PrintLine(name, value, "ms", floor); }

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  if (argc > 1) {
    const std::string what = argv[1];
    const bool isSide = what.find_first_not_of("0123456789") == std::string::npos;
    const double ms = isSide ? RebuildMs(std::atoi(what.c_str()), 1) : RebuildMs(fs::absolute(what), 1);
    std::fprintf(stderr, "rebuild of %s: %.3f ms\n", what.c_str(), ms);
    return ms < 0.0 ? 1 : 0;
  }
  const double parseFloor = ParseMs(50, 21);
  const double parse = ParseMs(100, 21);
  Line("level_parse_100x100", parse, parseFloor);
  const double prefabFloor = PrefabMs(50, 3);
  const double prefab = PrefabMs(100, 3);
  Line("level_prefab_100x100", prefab, prefabFloor);
  // Five of each: a shared machine's load moves between the two sizes' turns.
  const double floor = RebuildMs(50, 5);
  const double value = RebuildMs(100, 5);
  Line("level_build_100x100", value, floor);
  return value < 0.0 || floor < 0.0 || prefab < 0.0 || prefabFloor < 0.0 || parse < 0.0 ? 1 : 0;
}
