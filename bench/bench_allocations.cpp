// Heap allocations in a steady frame of the game: the game scene, headless on the simulated
// clock, played by the autoplay bot through its battles. Every operator new of the main thread
// is counted, frame by frame; the frames that load a level (a new game level copy) are left out.
// Prints one JSON line a figure (see bench_line.h), floor 0: the goal is none at all. Besides
// the median of all steady frames, the battle frames (a level started and not yet over, units
// spawning and dying included) get their median, 90th percentile and most.
//
//   bench_allocations [warm-up frames] [measured frames]
//
// With BF_ALLOC_TRACE=N in the environment, the call stacks of the counted allocations are
// tallied (without allocating) and the N most frequent printed to standard error at the end,
// named through addr2line (build with -g for file and line).

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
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

// The call-stack tally of BF_ALLOC_TRACE: fixed storage, so tracing allocates nothing itself.
constexpr int kTraceDepth = 24;
constexpr int kTraceStacks = 8192;
struct TracedStack {
  void* pcs[kTraceDepth];
  int depth;
  unsigned long long count;   // over the frames kept
  unsigned long long frames;  // how many of them it allocated in
  unsigned long long thisFrame;
};
bool g_trace = false;
TracedStack g_stacks[kTraceStacks];
int g_stackCount = 0;
int g_touched[kTraceStacks];  // the stacks met in this frame
int g_touchedCount = 0;
unsigned long long g_untraced = 0;  // the table was full

// The frame is over: its stacks count, or not (a level load).
void EndTracedFrame(bool kept) {
  for (int i = 0; i < g_touchedCount; ++i) {
    TracedStack& s = g_stacks[g_touched[i]];
    if (kept) {
      s.count += s.thisFrame;
      ++s.frames;
    }
    s.thisFrame = 0;
  }
  g_touchedCount = 0;
}

[[gnu::noinline]] void Trace() {
  t_counting = false;
  void* pcs[kTraceDepth + 1];
  const int n = backtrace(pcs, kTraceDepth + 1) - 1;  // without Trace itself
  int found = -1;
  for (int i = 0; i < g_stackCount && found < 0; ++i) {
    const TracedStack& s = g_stacks[i];
    if (s.depth == n && std::equal(pcs + 1, pcs + 1 + n, s.pcs)) found = i;
  }
  if (found < 0 && g_stackCount < kTraceStacks) {
    found = g_stackCount++;
    TracedStack& s = g_stacks[found];
    std::copy(pcs + 1, pcs + 1 + n, s.pcs);
    s.depth = n;
  }
  if (found >= 0) {
    if (g_stacks[found].thisFrame++ == 0) g_touched[g_touchedCount++] = found;
  } else {
    ++g_untraced;
  }
  t_counting = true;
}

void* Allocate(std::size_t size) {
  if (t_counting) {
    ++t_allocations;
    if (g_trace) Trace();
  }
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

// One frame of a stack: "function at file:line" from addr2line, for the module it lies in.
std::string Symbol(void* pc) {
  Dl_info info{};
  if (dladdr(pc, &info) == 0 || info.dli_fname == nullptr) return "?";
  const auto offset = reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
  char command[1024];
  std::snprintf(command, sizeof command, "addr2line -f -C -i -p -e '%s' %#lx 2>/dev/null", info.dli_fname,
                static_cast<unsigned long>(offset));
  std::string out;
  if (FILE* p = popen(command, "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out.empty() || out.starts_with("??") ? std::string(info.dli_sname ? info.dli_sname : info.dli_fname) : out;
}

void PrintTrace(int top) {
  std::sort(g_stacks, g_stacks + g_stackCount,
            [](const TracedStack& a, const TracedStack& b) { return a.count > b.count; });
  std::fprintf(stderr, "allocation stacks: %d distinct, %llu not kept\n", g_stackCount, g_untraced);
  for (int i = 0; i < std::min(top, g_stackCount); ++i) {
    if (g_stacks[i].count == 0) break;
    std::fprintf(stderr, "-- %llu allocations in %llu frames\n", g_stacks[i].count, g_stacks[i].frames);
    for (int d = 0; d < g_stacks[i].depth; ++d) std::fprintf(stderr, "   %s\n", Symbol(g_stacks[i].pcs[d]).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int warmUp = argc > 1 ? std::atoi(argv[1]) : 900;
  const int measured = argc > 2 ? std::atoi(argv[2]) : 3600;
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  const char* traceTop = std::getenv("BF_ALLOC_TRACE");
  if (traceTop != nullptr) {
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder before anything is counted
    g_trace = true;
  }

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

  std::vector<unsigned long long> frames, battleFrames, botFrames, stepFrames;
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
    const bool load = !now.SameTarget(level);  // a level was loaded in this frame
    if (g_trace) EndTracedFrame(!load);
    if (load) {
      level = now;
      ++loads;
      continue;
    }
    frames.push_back(t_allocations);
    const auto& tally = bot->Counts();
    if (tally.levelsStarted > tally.levelsWon + tally.levelsLost) battleFrames.push_back(t_allocations);
    botFrames.push_back(botTotal);
    stepFrames.push_back(stepTotal);
  }
  for (int id : {before, after, stepBefore, stepAfter}) runtime.RemovePhaseHandler(id);
  bot.reset();

  Line("allocations_per_frame", Percentile(frames, 0.5));
  Line("allocations_per_frame_p90", Percentile(frames, 0.9));
  Line("battle_allocations_per_frame", Percentile(battleFrames, 0.5));
  Line("battle_allocations_per_frame_p90", Percentile(battleFrames, 0.9));
  Line("battle_allocations_per_frame_max", Percentile(battleFrames, 1.0));
  Line("bot_allocations_per_frame", Percentile(botFrames, 0.5));
  Line("bot_allocations_per_frame_p90", Percentile(botFrames, 0.9));
  Line("physics_step_allocations_per_frame", Percentile(stepFrames, 0.5));
  std::fflush(stdout);
  std::fprintf(stderr,
               "%zu frames measured after %d of warm-up (%zu in battle), %d level-load frames left out; most in one "
               "frame: %.0f\n",
               frames.size(), warmUp, battleFrames.size(), loads, Percentile(frames, 1.0));
  if (traceTop != nullptr) PrintTrace(std::max(1, std::atoi(traceTop)));
  return 0;
}
