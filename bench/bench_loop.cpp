// The frame loop's own cost: per component with an every-frame hook, and per routine waiting for
// the next physics step. Reported as nanoseconds per item per frame.
//
// The result line `component_loop`: a frame's Update calls over 10,000 components, per component
// (the empty scene's frame taken off), against its floor, the same virtual call over a plain
// array of the same number of heap objects.

#include <memory>
#include <vector>

#include "bench/bench_line.h"

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

using namespace engine;

namespace {

class Spinner : public Component {
 public:
  int count = 0;

 protected:
  void Update() override { ++count; }
};

class Stepper : public Component {
 public:
  int steps = 0;
  Routine Loop() {
    for (;;) {
      co_await NextFixedStep();
      ++steps;
    }
  }
};

// An idle frame of an empty scene, to subtract the fixed per-frame cost.
void BM_EmptyFrame(benchmark::State& state) {
  Runtime rt;
  for (auto _ : state) rt.Frame();
}
BENCHMARK(BM_EmptyFrame);

void BM_UpdateHooks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Runtime rt;
  for (int i = 0; i < n; ++i) rt.GetScene().CreateObject("spinner").AddComponent<Spinner>();
  rt.Frame();  // Start
  for (auto _ : state) rt.Frame();
  state.counters["ns_per_component_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateHooks)->Arg(10000);

// Every frame runs the routines once per physics step; with the simulated clock that is 5 steps
// every 6 frames, so the figure is per routine per frame, about 0.83 resumes each.
void BM_FixedStepRoutines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Runtime rt;
  for (int i = 0; i < n; ++i) {
    auto& s = rt.GetScene().CreateObject("stepper").AddComponent<Stepper>();
    s.StartCoroutine(s.Loop());
  }
  for (auto _ : state) rt.Frame();
  state.counters["ns_per_routine_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedStepRoutines)->Arg(10000);

// What a component's Update does, without the engine.
struct PlainSpinner {
  virtual ~PlainSpinner() = default;
  virtual void Update() { ++count; }
  int count = 0;
};

void ComponentLoopLine() {
  constexpr int kComponents = 10000;
  constexpr int kFrames = 200;
  constexpr int kRuns = 7;
  double emptyFrame = 0.0, fullFrame = 0.0;
  {
    Runtime rt;
    rt.Frame();
    emptyFrame = bench::MedianSeconds(kRuns, [&] { rt.RunFrames(kFrames); }) / kFrames;
  }
  {
    Runtime rt;
    for (int i = 0; i < kComponents; ++i) rt.GetScene().CreateObject("spinner").AddComponent<Spinner>();
    rt.Frame();  // Start
    fullFrame = bench::MedianSeconds(kRuns, [&] { rt.RunFrames(kFrames); }) / kFrames;
  }
  std::vector<std::unique_ptr<PlainSpinner>> plain;
  for (int i = 0; i < kComponents; ++i) plain.push_back(std::make_unique<PlainSpinner>());
  const double plainFrame = bench::MedianSeconds(kRuns, [&] {
    for (int f = 0; f < kFrames; ++f) {
      for (auto& p : plain) p->Update();
      benchmark::ClobberMemory();
    }
  }) / kFrames;
  const double perComponent = (fullFrame - emptyFrame) / kComponents * 1e9;
  bench::PrintLine("component_loop", perComponent, "ns", plainFrame / kComponents * 1e9);
}

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleLevel(LogLevel::Warning);
  ComponentLoopLine();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
