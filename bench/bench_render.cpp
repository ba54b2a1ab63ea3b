// What a frame of the window costs on this machine's OpenGL (Mesa's llvmpipe when there is no
// GPU): an empty frame (clear, UI pass, present), and 500 and 2,000 lit, shadowed primitives
// of every shape, in one run. Prints each frame time and their ratios at the end.
//
// Needs a display; scripts/bench starts Xvfb when there is none. BF_MSAA and BF_SHADOW set the
// antialiasing samples and the shadow map's size, to see what each costs.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/palette.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/view/camera.h"
#include "engine/view/mesh_renderer.h"
#include "engine/view/render_settings.h"
#include "render/game_window.h"

using namespace engine;
namespace Palette = content::Palette;

namespace {

Runtime* g_runtime = nullptr;
render::GameWindow* g_window = nullptr;

void ClearScene() {
  g_runtime->GetScene().Clear(true);
  g_runtime->Frame();  // frees what was destroyed
}

// A square field of `count` primitives, every shape and surface style mixed, and a camera that
// sees all of it, as the game's camera sees a level.
void BuildField(int count) {
  Scene& scene = g_runtime->GetScene();
  const Vec4 colors[] = {Palette::kPlayer, Palette::kEnemy, Palette::kGrass, Palette::kRock, Palette::kLeaves,
                         Palette::kTowerStone, Palette::kOre, Palette::kGold};
  const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                   PrimitiveShape::Cylinder, PrimitiveShape::Cone};
  int side = 1;
  while (side * side < count) ++side;
  const float spacing = 1.3f;
  const float half = (static_cast<float>(side) - 1.0f) * spacing * 0.5f;
  for (int i = 0; i < count; ++i) {
    GameObject& object = scene.CreateObject("Part");
    object.transform().SetPosition({static_cast<float>(i % side) * spacing - half, 0.5f,
                                    static_cast<float>(i / side) * spacing - half});
    object.transform().SetEulerAngles({0.0f, static_cast<float>(i * 37 % 360), 0.0f});
    auto& r = object.AddComponent<MeshRenderer>(shapes[i % 5], Vec3(0.9f), colors[i % 8]);
    if (i % 11 == 0) r.SetSurface(SurfaceStyle::Veins);
    if (i % 13 == 0) r.SetSurface(SurfaceStyle::Tile);
  }
  GameObject& ground = scene.CreateObject("Ground");
  auto& water = ground.AddComponent<MeshRenderer>(PrimitiveShape::Plane, Vec3(half * 2.0f + 20.0f, 1.0f, half * 2.0f + 20.0f),
                                                  Palette::kWater, SurfaceStyle::Water);
  water.SetDetailColor(Palette::kWaterDeep);
  // High and steep, as the game looks at a level, far enough that the narrow side of the
  // portrait view holds the whole field: every part is drawn, none culled.
  GameObject& eye = scene.CreateObject("Main Camera");
  eye.SetTag("MainCamera");
  const float distance = half * 3.9f + 6.0f;
  eye.transform().SetPosition({0.0f, distance * 0.94f, -distance * 0.34f});
  eye.transform().LookAt({0.0f, 0.0f, 0.0f});
  eye.AddComponent<Camera>().SetFieldOfView(55.0f);
  auto& fog = RenderSettings::Get();
  fog.SetFog(true);
  fog.SetFogColor(Palette::kSkyHorizon);
  fog.SetFogStartDistance(distance);
  fog.SetFogEndDistance(distance * 3.0f);
}

void RunFrames(benchmark::State& state) {
  for (int i = 0; i < 3; ++i) g_runtime->Frame();  // warm: buffers sized, shaders in use
  g_window->WaitForGpu();
  for (auto _ : state) {
    g_runtime->Frame();
    g_window->WaitForGpu();
  }
  state.counters["draws"] = g_window->LastFrame().drawCalls;
  state.counters["instances"] = g_window->LastFrame().instances;
}

void BM_EmptyFrame(benchmark::State& state) {
  ClearScene();
  RunFrames(state);
}

void BM_Primitives(benchmark::State& state) {
  ClearScene();
  BuildField(static_cast<int>(state.range(0)));
  RunFrames(state);
}

// Keeps each benchmark's time per frame, to print the ratios at the end: the median when the
// runs are repeated, else the run itself.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        milliseconds[name] = ms;
        medians.insert(name);
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians.count(name)) {
        milliseconds[name] = ms;
      }
    }
  }
  std::map<std::string, double> milliseconds;
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Log::SetConsoleLevel(LogLevel::Warning);
  RuntimeOptions options;
  options.simulatedClock = true;
  options.logToFile = false;
  Runtime runtime(options);
  render::WindowOptions windowOptions;
  if (const char* s = std::getenv("BF_MSAA")) windowOptions.msaaSamples = std::atoi(s);
  if (const char* s = std::getenv("BF_SHADOW")) windowOptions.shadowMapSize = std::atoi(s);
  windowOptions.vsync = false;  // measure the work, not the display's refresh
  auto window = render::GameWindow::Open(runtime, windowOptions);
  if (!window) {
    std::cerr << "bench_render: " << window.ErrorMessage() << "\n";
    return 1;
  }
  g_runtime = &runtime;
  g_window = window.Value().get();

  benchmark::RegisterBenchmark("BM_EmptyFrame", BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_Primitives", BM_Primitives)
      ->Arg(500)
      ->Arg(2000)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& ms = reporter.milliseconds;
  auto at = [&](const std::string& name) {
    auto it = ms.find(name);
    return it == ms.end() ? 0.0 : it->second;
  };
  const double empty = at("BM_EmptyFrame/real_time"), five = at("BM_Primitives/500/real_time"),
               two = at("BM_Primitives/2000/real_time");
  std::printf("\nframe time, 540 x 960: empty %.2f ms, 500 primitives %.2f ms, 2000 primitives %.2f ms\n", empty, five,
              two);
  if (empty > 0 && five > 0 && two > 0)
    std::printf("ratios: 500 / empty %.2f, 2000 / empty %.2f, 2000 / 500 %.2f\n", five / empty, two / empty, two / five);
  g_window = nullptr;
  window.Value().reset();
  return 0;
}
