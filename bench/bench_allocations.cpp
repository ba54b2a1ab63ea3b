// Heap allocations in a steady frame of the game: the game scene, headless on the simulated
// clock, played by the autoplay bot through its battles. Every operator new of the main thread
// is counted, frame by frame; the frames that load a level (a new game level copy) are left out.
// Prints one JSON line a figure (see bench_line.h), floor 0: the goal is none at all.
//
//   bench_allocations [warm-up frames] [measured frames]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "bench_line.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"

namespace {
thread_local bool t_counting = false;
thread_local unsigned long long t_allocations = 0;

void* Allocate(std::size_t size) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (t_counting) ++t_allocations;
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

double Percentile(std::vector<unsigned long long> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return static_cast<double>(values[i]);
}

void Line(const char* name, double value) { bench::PrintLine(name, value, "allocations", 0.0); }

}  // namespace

int main(int argc, char** argv) {
  const int warmUp = argc > 1 ? std::atoi(argv[1]) : 900;
  const int measured = argc > 2 ? std::atoi(argv[2]) : 3600;
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);

  engine::RuntimeOptions options;
  options.simulatedClock = true;
  engine::Runtime runtime(options);
  content::RegisterScenes(runtime);

  // The bot's own share: counted between a handler just before its own and one just after.
  unsigned long long botStart = 0, botTotal = 0;
  const int before = runtime.AddPhaseHandler(engine::Phase::EndOfFrame, [&] { botStart = t_allocations; });
  auto bot = std::make_unique<app::Autoplay>(runtime);
  const int after = runtime.AddPhaseHandler(engine::Phase::EndOfFrame, [&] { botTotal += t_allocations - botStart; });
  // The physics steps' share likewise: from before the world's step handler (added with the
  // scene, after this one) to the point after the step.
  unsigned long long stepStart = 0, stepTotal = 0;
  const int stepBefore = runtime.AddPhaseHandler(engine::Phase::Physics, [&] { stepStart = t_allocations; });
  const int stepAfter =
      runtime.AddPhaseHandler(engine::Phase::AfterPhysicsStep, [&] { stepTotal += t_allocations - stepStart; });

  runtime.LoadSceneNow(content::kGameScene);
  runtime.RunFrames(warmUp);

  std::vector<unsigned long long> frames, botFrames, stepFrames;
  int loads = 0;
  engine::Handle<LevelControl::Level> level;
  if (auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>()) level = loader->GameLevel;
  for (int i = 0; i < measured && !runtime.QuitRequested(); ++i) {
    t_allocations = 0;
    botTotal = 0;
    stepTotal = 0;
    t_counting = true;
    runtime.Frame();
    t_counting = false;
    engine::Handle<LevelControl::Level> now;
    if (auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>()) now = loader->GameLevel;
    if (!now.SameTarget(level)) {  // a level was loaded in this frame
      level = now;
      ++loads;
      continue;
    }
    frames.push_back(t_allocations);
    botFrames.push_back(botTotal);
    stepFrames.push_back(stepTotal);
  }
  for (int id : {before, after, stepBefore, stepAfter}) runtime.RemovePhaseHandler(id);
  bot.reset();

  Line("allocations_per_frame", Percentile(frames, 0.5));
  Line("allocations_per_frame_p90", Percentile(frames, 0.9));
  Line("bot_allocations_per_frame", Percentile(botFrames, 0.5));
  Line("physics_step_allocations_per_frame", Percentile(stepFrames, 0.5));
  std::fflush(stdout);
  std::fprintf(stderr, "%zu frames measured after %d of warm-up, %d level-load frames left out; most in one frame: %.0f\n",
               frames.size(), warmUp, loads, Percentile(frames, 1.0));
  return 0;
}
