#pragma once
// The runtime: one scene, the clocks, the timed-routine scheduler, services (physics, tweens...),
// and the frame loop. One frame, in this order:
//
//   1. Input          phase handlers (input polling sets the went-down flags)
//   2. Start          for every enabled component that has not started, in creation order
//   3. Physics steps  of 0.02 s game time, as many as the accumulated game time allows:
//                     a. FixedUpdate  b.+c. Physics phase handlers (step, contacts),
//                     then AfterPhysicsStep handlers (the step is over: timing, read-outs)
//                     d. routines waiting for the next physics step
//   4. Update
//   5. routines waiting for the next frame, for seconds (game or unscaled) or on a condition
//   6. Tweens phase handlers      7. Animators phase handlers
//   8. LateUpdate
//   9. Cameras, then Render phase handlers
//  10. routines waiting for the end of the frame
//  11. scheduled destruction, freeing, scene loading, preference saving
//
// Game time advances by the frame's delta (capped at 0.1 s) times the time scale, and by no more
// than kMaxStepsPerFrame physics steps, so a large time scale cannot stall a frame; it does not
// advance at all while the game is paused. The simulated clock (headless) makes every frame
// exactly 1/60 s; it owns the date-time too (LocalNow).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace engine {

class Prefs;

enum class Phase { Input, Physics, AfterPhysicsStep, Tweens, Animators, Cameras, Render, EndOfFrame, Count };

struct RuntimeOptions {
  /// Exactly 1/60 s per frame, whatever the wall clock says.
  bool simulatedClock = true;
  /// The save folder (prefs.json, analytics.db, the log file). Empty: no files are written.
  std::filesystem::path saveDir;
  /// Authored data; empty means the folder the build was configured with.
  std::filesystem::path dataDir;
  uint64_t seed = 0x5eedULL;
  bool logToFile = true;
  /// The developer inputs (a forced loss, a scene reload) answer. On in tests; the game turns
  /// them on with --dev and in debug builds.
  bool developerInputs = true;
  /// Named with the version on the log's "run start:" line.
  std::string program = "bridgefall";
  /// When set, gives every frame's unscaled delta in seconds, in place of either clock (a
  /// replay plays the deltas it recorded).
  std::function<double()> frameDelta;
  /// The date-time of the launch (a replay's, to read the same dates again); unset: now.
  std::optional<std::chrono::system_clock::time_point> launchedAt;
  /// The date-time follows the frames (the launch advanced by the unscaled time) on the real
  /// clock too, as on the simulated one: a recorded run reads dates its replay can read again.
  bool datesFollowFrames = false;
};

/// Something the runtime owns for its whole life (physics world, tween system...).
class Service {
 public:
  virtual ~Service() = default;
};

namespace detail {
/// A small number of its own for each service type, handed out on first use (main thread).
size_t NextServiceType();
template <class T>
size_t ServiceType() {
  static const size_t type = NextServiceType();
  return type;
}
}  // namespace detail

class Runtime {
 public:
  static constexpr double kFixedDeltaTime = 0.02;
  static constexpr double kMaxDeltaTime = 0.1;
  static constexpr double kSimulatedFrame = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 8;

  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime of this process. Exactly one exists while the game or a test runs.
  static Runtime& Current();
  static bool Exists();

  Scene& GetScene() { return *_scene; }
  const RuntimeOptions& Options() const { return _options; }
  Prefs& GetPrefs() { return *_prefs; }

  /// Runs one frame.
  void Frame();
  void RunFrames(int count);
  /// Runs frames until `seconds` of game time have passed (at least one frame); stops early
  /// while the game is paused, whose frames pass no game time.
  void RunFor(double seconds);
  void RequestQuit() { _quit = true; }
  bool QuitRequested() const { return _quit; }

  // Clocks.
  double GameTime() const { return _gameTime; }
  /// The scaled frame delta; inside a physics step, the fixed step.
  double DeltaTime() const { return _inFixedStep ? kFixedDeltaTime : _deltaTime; }
  double UnscaledTime() const { return _unscaledTime; }
  double UnscaledDeltaTime() const { return _unscaledDeltaTime; }
  /// Unscaled seconds of the frames that ran while not paused: the player's own time, for
  /// timers that must wait out a pause but not a slow motion (a shown ad's watch time).
  double UnpausedTime() const { return _unpausedTime; }
  double RealtimeSinceStartup() const;
  double FixedTime() const { return _fixedTime; }
  double TimeScale() const { return _timeScale; }
  void SetTimeScale(double scale) { _timeScale = scale < 0 ? 0 : scale; }
  int64_t FrameCount() const { return _frameCount; }
  bool InFixedStep() const { return _inFixedStep; }
  /// The date-time the game reads (a level's start, an event's time). On the simulated clock:
  /// the launch date-time advanced by the unscaled time, to the microsecond (so too with recorded
  /// frame deltas or datesFollowFrames), so a headless
  /// level's seconds are its frames' and never run backwards; otherwise the system clock.
  std::chrono::system_clock::time_point LocalNow() const;

  /// Pausing stops game time from the next frame on: no physics steps, game-time waits and
  /// tweens stand still, DeltaTime() reads 0. Frames still run, so Update, the UI, unscaled
  /// waits and unscaled tweens go on. Resuming continues from the same game time, as if the
  /// paused frames had never been. Independent of the time scale, which the game keeps.
  void SetPaused(bool paused);
  bool Paused() const { return _paused; }
  /// Raised when SetPaused changes the state, with the new state.
  Event<bool> OnPauseChanged;

  // Services.
  // Found by a number per service type, not by its type's name: systems and components ask
  // for their services every frame.
  template <class T>
  T& GetService() {
    if (T* found = FindService<T>()) return *found;
    const size_t type = detail::ServiceType<T>();
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    if (_serviceAt.size() <= type) _serviceAt.resize(type + 1, kNoService);
    _serviceAt[type] = _services.size();
    _services.push_back(std::move(owned));
    return ref;
  }
  /// The service of type T, or null when there is none (also while it is being destroyed).
  template <class T>
  T* FindService() {
    const size_t type = detail::ServiceType<T>();
    if (type >= _serviceAt.size()) return nullptr;
    const size_t at = _serviceAt[type];
    return at < _services.size() ? static_cast<T*>(_services[at].get()) : nullptr;
  }

  /// Calls `handler` at `phase` of every frame (Physics, AfterPhysicsStep: of every physics
  /// step), in the order added. Returns an id for RemovePhaseHandler; a handler removed while
  /// its phase runs is not called again, one added joins from the next time the phase runs.
  int AddPhaseHandler(Phase phase, std::function<void()> handler);
  void RemovePhaseHandler(int id);

  // Scenes.
  using SceneRecipe = std::function<void(Scene&)>;
  void RegisterScene(int index, SceneRecipe recipe);
  /// Loads the scene at the end of this frame: every object not marked to survive goes, then
  /// the recipe builds the new scene.
  void LoadScene(int index);
  void LoadSceneNow(int index);
  int LoadedSceneIndex() const { return _loadedScene; }

  // Routine scheduling (used by the waits in routine.h and by Component).
  void RegisterWait(RoutineTask* task, std::coroutine_handle<> h, detail::WaitKind kind, double seconds,
                    std::function<bool()> condition);
  static void Resume(const std::shared_ptr<RoutineTask>& task, std::coroutine_handle<> h);
  static void Stop(const std::shared_ptr<RoutineTask>& task);

 private:
  struct Wait {
    std::weak_ptr<RoutineTask> task;
    std::coroutine_handle<> handle;
    detail::WaitKind kind;
    double until;
    int64_t frame;
    std::function<bool()> condition;
  };
  struct PhaseHandler {
    int id;
    std::function<void()> fn;
    bool removed = false;  // removed while a phase ran; dropped after it
  };

  void RunPhase(Phase phase);
  void ResumeAll(std::vector<Wait>& waits);
  void ResumeFixedWaits();
  void ResumeFrameWaits();
  void ResumeEndOfFrameWaits();
  void AdvanceClocks();

  RuntimeOptions _options;
  std::unique_ptr<Prefs> _prefs;
  std::unique_ptr<Scene> _scene;
  std::vector<std::unique_ptr<Service>> _services;
  static constexpr size_t kNoService = static_cast<size_t>(-1);
  std::vector<size_t> _serviceAt;  // by service type: the index in _services, or kNoService
  std::vector<PhaseHandler> _phases[static_cast<int>(Phase::Count)];
  std::vector<std::pair<Phase, PhaseHandler>> _addedHandlers;  // added while a phase ran
  int _phaseDepth = 0;
  bool _anyHandlerRemoved = false;
  int _nextHandlerId = 1;
  std::map<int, SceneRecipe> _sceneRecipes;
  int _pendingScene = -1;
  int _loadedScene = -1;

  std::vector<Wait> _fixedWaits, _frameWaits, _endWaits;
  std::vector<Wait> _resuming;  // the list being resumed

  double _gameTime = 0, _deltaTime = 0, _unscaledTime = 0, _unscaledDeltaTime = 0, _unpausedTime = 0;
  double _fixedTime = 0, _timeScale = 1;
  int64_t _frameCount = 0;
  bool _inFixedStep = false;
  bool _quit = false;
  bool _paused = false;
  std::chrono::system_clock::time_point _launchedAt;
  int64_t _startTicks = 0;
  int64_t _lastTicks = 0;
  std::string _lastSaveError;
};

// Shorthands for the current runtime.
namespace Time {
inline double GameTime() { return Runtime::Current().GameTime(); }
inline double DeltaTime() { return Runtime::Current().DeltaTime(); }
inline double UnscaledTime() { return Runtime::Current().UnscaledTime(); }
inline double UnscaledDeltaTime() { return Runtime::Current().UnscaledDeltaTime(); }
inline double RealtimeSinceStartup() { return Runtime::Current().RealtimeSinceStartup(); }
inline double FixedDeltaTime() { return Runtime::kFixedDeltaTime; }
inline double TimeScale() { return Runtime::Current().TimeScale(); }
inline void SetTimeScale(double s) { Runtime::Current().SetTimeScale(s); }
inline int64_t FrameCount() { return Runtime::Current().FrameCount(); }
/// The runtime's date-time, or the system clock's when no runtime exists.
inline std::chrono::system_clock::time_point LocalNow() {
  return Runtime::Exists() ? Runtime::Current().LocalNow() : std::chrono::system_clock::now();
}
}  // namespace Time

inline Scene& CurrentScene() { return Runtime::Current().GetScene(); }
inline GameObject& Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr) {
  return CurrentScene().Instantiate(prefab, position, rotation, parent);
}
inline GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr) {
  return CurrentScene().Instantiate(prefab, parent);
}
inline void Destroy(Object& target, double delaySeconds = 0.0) { CurrentScene().Destroy(target, delaySeconds); }
inline void DestroyImmediate(Object& target) { CurrentScene().DestroyImmediate(target); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return CurrentScene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return CurrentScene().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
