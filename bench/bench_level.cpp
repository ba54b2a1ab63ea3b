// How a level's build grows with its size: a square level of ground with a row of towers on its
// far edge, parsed from its text and built (the level template's copy, its tiles trimming their
// walls against their neighbours, one frame), and the parse alone. Linear in tiles means 4 times
// the time for twice the side. Prints one JSON line for each, the 50 x 50 level as the floor:
//   {"name":"level_build_100x100","value":ms,"unit":"ms","floor":ms of 50x50,"ratio":value/floor}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "content/level_templates.h"
#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/level/level_file.h"

namespace {

std::string LevelText(int side) {
  std::string text = "name: Bench\nmap:\n";
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) text += z == 0 && x % 4 == 1 ? 'T' : (z == side / 2 && x % 7 == 3 ? 'S' : '.');
    text += '\n';
  }
  return text;
}

// Milliseconds to parse and build one level of `side` by `side` tiles: the median of `runs`.
double BuildMs(int side, int runs) {
  const std::string text = LevelText(side);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    engine::RuntimeOptions options;
    engine::Runtime runtime(options);
    content::RegisterBattleTemplates();
    const auto start = std::chrono::steady_clock::now();
    auto file = LevelControl::ParseLevel("bench.txt", text);
    if (!file) {
      std::fprintf(stderr, "%s\n", file.ErrorMessage().c_str());
      return -1.0;
    }
    engine::Instantiate(content::LevelPrefab(file.Value()), engine::kVecZero, engine::kQuatIdentity);
    runtime.RunFrames(1);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Milliseconds to parse one level of `side` by `side` tiles: the median of `runs`.
double ParseMs(int side, int runs) {
  const std::string text = LevelText(side);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto file = LevelControl::ParseLevel("bench.txt", text);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!file) return -1.0;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Line(const char* name, double value, double floor) {
  std::printf("{\"name\":\"%s\",\"value\":%.3f,\"unit\":\"ms\",\"floor\":%.3f,\"ratio\":%.2f}\n", name,
              value, floor, floor > 0.0 ? value / floor : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main() {
  const double parseFloor = ParseMs(50, 21);
  const double parse = ParseMs(100, 21);
  Line("level_parse_100x100", parse, parseFloor);
  const double floor = BuildMs(50, 3);
  const double value = BuildMs(100, 3);
  Line("level_build_100x100", value, floor);
  return value < 0.0 || floor < 0.0 || parse < 0.0 ? 1 : 0;
}
