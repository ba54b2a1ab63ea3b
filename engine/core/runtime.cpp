/*
 * Drives the game frame by frame: each frame moves the clocks, then runs scene passes, phase
 * handlers and waiting routines in a fixed order, and ends with destruction, a requested scene
 * load and preference saving. Routines meet the loop in the wait lists: a co_await files a Wait
 * through RegisterWait, and a later resume pass takes it out and runs the routine to its next
 * wait. Handlers and routines may change these lists while they are being walked, so such changes
 * are parked or flagged and applied afterwards. The one Runtime must exist before Current() or a
 * wait is used, as both go through the global pointer.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <system_error>

#include "engine/core/data.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;

// Waits and delays given in single precision (0.3f is a little more than 0.3) must not slip a
// frame: a microsecond is far below a frame and far above float rounding at game times.
constexpr double kTimeTolerance = 1e-6;

int64_t NowTicks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// Numbers count up for the whole process, not per Runtime, so a later Runtime finds the same type
// under the same number.
size_t detail::NextServiceType() {
  static std::atomic<size_t> next{0};
  return next++;
}

Runtime::Runtime(RuntimeOptions options) : _options(std::move(options)) {
  assert(g_current == nullptr && "only one Runtime may exist at a time");
  // Current() answers from here on, but the scene and the preferences exist only further down.
  g_current = this;
  Random::Seed(_options.seed);
  if (!_options.saveDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(_options.saveDir, ec);
    if (_options.logToFile) {
      Log::SetFile(_options.saveDir / "bridgefall.log");
      char seed[32];
      std::snprintf(seed, sizeof seed, "%#llx", static_cast<unsigned long long>(_options.seed));
      Log::StartRun(_options.program + ", seed " + seed + ", data " + Data::Root().string() + ", save " +
                    _options.saveDir.string() + (_options.simulatedClock ? ", simulated clock" : ", real clock"));
    }
    _prefs = std::make_unique<Prefs>(_options.saveDir / "prefs.json");
  } else {
    _prefs = std::make_unique<Prefs>();
  }
  _scene = std::make_unique<Scene>();
  _startTicks = _lastTicks = NowTicks();
  _launchedAt = _options.launchedAt.value_or(std::chrono::system_clock::now());
  Log::SetGameTime(0.0);
}

Runtime::~Runtime() {
  // Objects go first: their destruction hooks may still talk to the services and the scene.
  _scene->Clear(true);
  _scene->FreeDestroyed();
  // Services are then dropped newest first. One that another asks for in its constructor is stored
  // before it, and so outlives it.
  _scene.reset();
  while (!_services.empty()) _services.pop_back();
  // Saved after objects and services are gone, so a preference they change while being destroyed
  // is still written.
  if (Status s = _prefs->Save(); !s) Log::Error("prefs: ", s.ErrorMessage());
  if (_options.logToFile && !_options.saveDir.empty()) Log::SetFile({});
  g_current = nullptr;
}

Runtime& Runtime::Current() {
  assert(g_current != nullptr && "no Runtime exists; create one first (tests: use the RuntimeTest fixture)");
  return *g_current;
}

bool Runtime::Exists() { return g_current != nullptr; }

std::chrono::system_clock::time_point Runtime::LocalNow() const {
  if (!_options.simulatedClock && !_options.datesFollowFrames && !_options.frameDelta)
    return std::chrono::system_clock::now();
  // Rounded to whole microseconds: two frames a whole number of seconds apart are exactly that.
  const auto micros = std::chrono::microseconds(std::llround(_unscaledTime * 1e6));
  // After 60 simulated frames the unscaled time is 1 s give or take float error, and the rounding
  // makes it exactly 1,000,000 microseconds.
  return _launchedAt + std::chrono::duration_cast<std::chrono::system_clock::duration>(micros);
}

double Runtime::RealtimeSinceStartup() const {
  if (_options.simulatedClock) return _unscaledTime;
  return static_cast<double>(NowTicks() - _startTicks) * 1e-9;
}

int Runtime::AddPhaseHandler(Phase phase, std::function<void()> handler) {
  // Ids are unique across all phases, which is why RemovePhaseHandler needs no phase.
  const int id = _nextHandlerId++;
  // While a phase runs its list must not move (the running handler lives in it): park the new
  // one until the phase is over.
  if (_phaseDepth > 0) {
    _addedHandlers.push_back({phase, {id, std::move(handler)}});
  } else {
    _phases[static_cast<int>(phase)].push_back({id, std::move(handler)});
  }
  return id;
}

void Runtime::RemovePhaseHandler(int id) {
  std::erase_if(_addedHandlers, [id](const auto& added) { return added.second.id == id; });
  for (auto& list : _phases)
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->id == id) {
        if (_phaseDepth > 0) {
          // Erasing here would shift the entries under RunPhase's index, and would destroy the
          // running function when a handler removes itself.
          it->removed = true;
          _anyHandlerRemoved = true;
        } else {
          list.erase(it);
        }
        return;
      }
}

void Runtime::RunPhase(Phase phase) {
  auto& list = _phases[static_cast<int>(phase)];
  const size_t n = list.size();
  if (n == 0) return;
  ++_phaseDepth;
  for (size_t i = 0; i < n; ++i)
    if (!list[i].removed) list[i].fn();
  // A handler may run another phase. Only the outermost one tidies up, because an outer loop is
  // still indexing its list.
  if (--_phaseDepth > 0) return;
  if (_anyHandlerRemoved) {
    for (auto& l : _phases) std::erase_if(l, [](const PhaseHandler& h) { return h.removed; });
    _anyHandlerRemoved = false;
  }
  // Parked handlers go to the back in the order they were added, which keeps the calling order.
  for (auto& [p, h] : _addedHandlers) _phases[static_cast<int>(p)].push_back(std::move(h));
  _addedHandlers.clear();
}

void Runtime::RegisterScene(int index, SceneRecipe recipe) { _sceneRecipes[index] = std::move(recipe); }

// Only the last request of a frame counts. A negative index reads as no request.
void Runtime::LoadScene(int index) { _pendingScene = index; }

void Runtime::LoadSceneNow(int index) {
  auto it = _sceneRecipes.find(index);
  // Checked before anything is cleared, so an unknown index leaves the present scene as it was.
  if (it == _sceneRecipes.end()) {
    Log::Error("no scene is registered under index ", index);
    return;
  }
  _scene->Clear(false);
  _scene->FreeDestroyed();
  // Set before the recipe runs, so objects it builds already read the new index.
  _loadedScene = index;
  const SceneRecipe recipe = it->second;  // the recipe may register scenes itself
  recipe(*_scene);
}

void Runtime::AdvanceClocks() {
  double real;
  if (_options.frameDelta) {
    real = _options.frameDelta();
  } else if (_options.simulatedClock) {
    real = kSimulatedFrame;
  } else {
    const int64_t now = NowTicks();
    // The first frame has no frame before it to measure from, so it takes the nominal 1/60 s.
    real = _frameCount == 0 ? kSimulatedFrame : static_cast<double>(now - _lastTicks) * 1e-9;
    _lastTicks = now;
  }
  ++_frameCount;
  _unscaledDeltaTime = real;
  _unscaledTime += real;
  if (!_paused) _unpausedTime += real;
  // A real delta of 0.25 s is first cut to 0.1. At time scale 3 that makes 0.3, which the step
  // limit cuts to 8 * 0.02 = 0.16. The unscaled clocks above keep the full 0.25.
  _deltaTime = _paused ? 0.0 : std::min(std::min(real, kMaxDeltaTime) * _timeScale, kMaxStepsPerFrame * kFixedDeltaTime);
  _gameTime += _deltaTime;
  Log::SetGameTime(_gameTime);
}

void Runtime::Frame() {
  AdvanceClocks();
  RunPhase(Phase::Input);
  _scene->RunStarts();
  // Fixed time trails game time by less than a step, and the rest carries over. With 1/60 s frames
  // the first frame runs no step and the next five run one each, reaching 0.1 s. The small margin
  // keeps float error from delaying a step that is due.
  while (_fixedTime + kFixedDeltaTime <= _gameTime + 1e-9) {
    _fixedTime += kFixedDeltaTime;
    _inFixedStep = true;
    _scene->RunFixedUpdates();
    RunPhase(Phase::Physics);
    RunPhase(Phase::AfterPhysicsStep);
    ResumeFixedWaits();
    _inFixedStep = false;
  }
  _scene->RunUpdates();
  ResumeFrameWaits();
  RunPhase(Phase::Tweens);
  RunPhase(Phase::Animators);
  _scene->RunLateUpdates();
  RunPhase(Phase::Cameras);
  RunPhase(Phase::Render);
  ResumeEndOfFrameWaits();
  RunPhase(Phase::EndOfFrame);
  _scene->RunScheduledDestruction(_gameTime);
  _scene->FreeDestroyed();
  if (_pendingScene >= 0) {
    // Cleared before loading, so a recipe that calls LoadScene itself gets its request served at
    // the end of the next frame.
    const int index = std::exchange(_pendingScene, -1);
    LoadSceneNow(index);
  }
  if (_prefs->Dirty()) {
    Status s = _prefs->Save();
    // A save failing again with the same message is logged once. A successful save stores an empty
    // message, so a later failure is logged anew.
    if (!s && s.ErrorMessage() != _lastSaveError) Log::Error("prefs: ", s.ErrorMessage());
    _lastSaveError = s.ErrorMessage();
  }
}

void Runtime::SetPaused(bool paused) {
  if (paused == _paused) return;
  // Stored before the event, so listeners that ask Paused() see the new state.
  _paused = paused;
  OnPauseChanged.Invoke(paused);
}

void Runtime::RunFrames(int count) {
  for (int i = 0; i < count && !_quit; ++i) Frame();
}

void Runtime::RunFor(double seconds) {
  const double end = _gameTime + seconds;
  do {
    Frame();
  } while (_gameTime + 1e-9 < end && !_quit && !_paused);
}

// --- Routines -------------------------------------------------------------------------------

namespace {
// Frames by size class (a multiple of the grain); larger ones go to the heap. Under the address
// sanitizer every frame does, so a use after free is still caught.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_freeFrames[kFrameClasses] = {};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif
}  // namespace

void* detail::AllocateRoutineFrame(std::size_t size) {
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  // 200 bytes fall in class 4, (200 + 63) / 64, a block of 256. The largest class kept is 31, up
  // to 1984 bytes.
  if (!kKeepFrames || c >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = g_freeFrames[c]) {
    g_freeFrames[c] = f->next;
    return f;
  }
  // The full class size is allocated, not just the size asked for, since the block may later serve
  // any frame of its class.
  return ::operator new(c * kFrameGrain);
}

void detail::FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  if (!kKeepFrames || c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  // The link is written into the dead frame's own memory, so keeping it costs no allocation.
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = g_freeFrames[c];
  g_freeFrames[c] = f;
}

void detail::RegisterWait(RoutineTask* task, std::coroutine_handle<> h, WaitKind kind, double seconds,
                          std::function<bool()> condition) {
  Runtime::Current().RegisterWait(task, h, kind, seconds, std::move(condition));
}

void Runtime::RegisterWait(RoutineTask* task, std::coroutine_handle<> h, detail::WaitKind kind, double seconds,
                           std::function<bool()> condition) {
  assert(task != nullptr && "a Routine waited before it was started; start it with StartCoroutine");
  if (task->stopped) return;  // stopped while running: it is destroyed as soon as it suspends
  // The weak reference lets a task die while it waits. The frame number stops a frame wait from
  // ending in the frame it was entered, even one of zero seconds.
  Wait w{task->weak_from_this(), h, kind, 0.0, _frameCount, std::move(condition)};
  switch (kind) {
    case detail::WaitKind::FixedStep: _fixedWaits.push_back(std::move(w)); return;
    case detail::WaitKind::EndOfFrame: _endWaits.push_back(std::move(w)); return;
    case detail::WaitKind::GameSeconds: w.until = _gameTime + seconds; break;
    case detail::WaitKind::UnscaledSeconds: w.until = _unscaledTime + seconds; break;
    case detail::WaitKind::Frame:
    case detail::WaitKind::Until: break;
  }
  _frameWaits.push_back(std::move(w));
}

void Runtime::Resume(const std::shared_ptr<RoutineTask>& task, std::coroutine_handle<> h) {
  if (task->stopped || task->finished) return;
  ++task->running;
  h.resume();
  --task->running;
  // The routine's code is still on the stack further out, so the outermost Resume does the
  // clean-up.
  if (task->running > 0) return;
  // The handle resumed may be a nested routine's. When that ends, control passes to its parent
  // within the same resume, so the root alone tells whether the whole task is over.
  if (task->root && task->root.done()) {
    task->finished = true;
    if (auto e = task->root.promise().exception) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        Log::Error("a timed routine failed: ", ex.what());
      } catch (...) {
        Log::Error("a timed routine failed with an unknown error");
      }
    }
    // Destroying the root frame also destroys the nested Routine objects it holds, and their
    // frames with them.
    task->root.destroy();
    task->root = {};
  } else if (task->stopped && task->root) {
    task->root.destroy();
    task->root = {};
  }
}

void Runtime::Stop(const std::shared_ptr<RoutineTask>& task) {
  if (task->stopped || task->finished) return;
  task->stopped = true;
  // A frame whose code is on the stack cannot be destroyed. Resume does it once the routine
  // suspends.
  if (task->running == 0 && task->root) {
    task->root.destroy();
    task->root = {};
  }
}

// Each list is swapped with a buffer kept for the purpose, so resuming allocates nothing once
// the lists have grown to their working size. Waits entered while resuming go to the emptied
// list and are not resumed in this pass.
void Runtime::ResumeAll(std::vector<Wait>& waits) {
  // All resume passes share this buffer and need it empty at the start, so a routine must not run
  // a frame itself.
  _resuming.swap(waits);
  for (auto& w : _resuming)
    if (auto t = w.task.lock()) Resume(t, w.handle);
  _resuming.clear();
}

void Runtime::ResumeFixedWaits() { ResumeAll(_fixedWaits); }

void Runtime::ResumeEndOfFrameWaits() { ResumeAll(_endWaits); }

void Runtime::ResumeFrameWaits() {
  _resuming.swap(_frameWaits);
  // Kept waits are moved forward within _resuming (never past the one being looked at), then
  // the waits entered while resuming come after them.
  size_t kept = 0;
  for (size_t i = 0; i < _resuming.size(); ++i) {
    Wait& w = _resuming[i];
    auto t = w.task.lock();
    if (!t || t->stopped || t->finished) continue;
    bool ready = false;
    if (w.frame != _frameCount) {
      switch (w.kind) {
        case detail::WaitKind::Frame: ready = true; break;
        // For 0.3f the deadline lies about 0.00000001 s past 0.3. The tolerance ends the wait on
        // the 18th frame of 1/60 s, not the 19th.
        case detail::WaitKind::GameSeconds: ready = _gameTime + kTimeTolerance >= w.until; break;
        case detail::WaitKind::UnscaledSeconds: ready = _unscaledTime + kTimeTolerance >= w.until; break;
        case detail::WaitKind::Until: ready = w.condition(); break;
        default: break;
      }
    }
    if (ready) {
      // Resuming may enter new waits (into _frameWaits) but never touches _resuming.
      const std::coroutine_handle<> h = w.handle;
      Resume(t, h);
    } else {
      // A wait already in place is skipped, as moving it onto itself could empty its condition.
      if (kept != i) _resuming[kept] = std::move(w);
      ++kept;
    }
  }
  _resuming.erase(_resuming.begin() + static_cast<std::ptrdiff_t>(kept), _resuming.end());
  for (auto& w : _frameWaits) _resuming.push_back(std::move(w));
  _frameWaits.clear();
  // The swap also hands the grown buffer back, so both vectors keep their capacity.
  _frameWaits.swap(_resuming);
  _resuming.clear();
}

}  // namespace engine
