#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.5);   // game time
//     co_await NextFixedStep();       // after the next physics step
//     co_await Other();               // a nested routine, run to its end
//   }
//   StartCoroutine(Blink());
//
// Starting runs the routine at once up to its first wait. Each wait resumes at one point of the
// frame (see Runtime): physics-step waits after a physics step, frame, time and condition waits
// after the frame's updates (never in the frame they were entered), end-of-frame waits after
// rendering. A routine ends when its owner's object is deactivated or destroyed, or when it is
// stopped, and never resumes after that.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/object.h"

namespace engine {

class Component;
struct RoutineTask;

namespace detail {
/// Routine frames, kept by size for the next routine of about that size (main thread only).
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using HandleType = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineTask* task = nullptr;          // the started routine this frame belongs to
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
    std::exception_ptr exception;

    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

    Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(HandleType h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  explicit operator bool() const { return static_cast<bool>(_handle); }

  // Awaiting a routine runs it as a nested routine of the caller.
  bool await_ready() const noexcept { return !_handle || _handle.done(); }
  std::coroutine_handle<> await_suspend(HandleType parent) noexcept {
    _handle.promise().task = parent.promise().task;
    _handle.promise().continuation = parent;
    return _handle;
  }
  template <class P>
  void await_suspend(std::coroutine_handle<P>) {
    static_assert(sizeof(P) == 0, "A Routine can only be awaited from inside another Routine");
  }
  void await_resume() {
    if (_handle && _handle.promise().exception) std::rethrow_exception(_handle.promise().exception);
  }

  HandleType Release() { return std::exchange(_handle, {}); }

 private:
  explicit Routine(HandleType h) : _handle(h) {}
  void Destroy() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  HandleType _handle;
};

/// Book-keeping of one started routine. Owned by its component; waits refer to it.
struct RoutineTask : std::enable_shared_from_this<RoutineTask> {
  Routine::HandleType root;
  Handle<Component> owner;
  bool stopped = false;
  bool finished = false;
  int running = 0;  // > 0 while the routine's code is on the stack
};

/// A started routine, for stopping it or asking whether it still runs.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : _task(std::move(task)) {}
  bool IsRunning() const {
    auto t = _task.lock();
    return t && !t->stopped && !t->finished;
  }
  std::shared_ptr<RoutineTask> Lock() const { return _task.lock(); }
  explicit operator bool() const { return IsRunning(); }

 private:
  std::weak_ptr<RoutineTask> _task;
};

namespace detail {
enum class WaitKind { FixedStep, Frame, GameSeconds, UnscaledSeconds, Until, EndOfFrame };
/// Enters the wait; the scheduler resumes `h` when it is over.
void RegisterWait(RoutineTask* task, std::coroutine_handle<> h, WaitKind kind, double seconds,
                  std::function<bool()> condition);

template <WaitKind Kind>
struct WaitAwaiter {
  double seconds = 0.0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::HandleType h) {
    RegisterWait(h.promise().task, h, Kind, seconds, std::move(condition));
  }
  template <class P>
  void await_suspend(std::coroutine_handle<P>) {
    static_assert(sizeof(P) == 0, "Waits can only be awaited from inside a Routine");
  }
  void await_resume() const noexcept {}
};

struct ConditionAwaiter {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }  // a condition already met does not wait
  void await_suspend(Routine::HandleType h) {
    RegisterWait(h.promise().task, h, WaitKind::Until, 0.0, std::move(condition));
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (scaled; frozen at time scale 0).
inline auto WaitForSeconds(double seconds) {
  return detail::WaitAwaiter<detail::WaitKind::GameSeconds>{seconds, {}};
}
/// Waits `seconds` of unscaled time.
inline auto WaitForSecondsUnscaled(double seconds) {
  return detail::WaitAwaiter<detail::WaitKind::UnscaledSeconds>{seconds, {}};
}
/// Waits for the next frame (resumes after that frame's updates).
inline auto NextFrame() { return detail::WaitAwaiter<detail::WaitKind::Frame>{}; }
/// Waits for the next physics step (resumes right after it).
inline auto NextFixedStep() { return detail::WaitAwaiter<detail::WaitKind::FixedStep>{}; }
/// Waits for the end of this frame (after rendering), or of the next one when already past it.
inline auto EndOfFrame() { return detail::WaitAwaiter<detail::WaitKind::EndOfFrame>{}; }
/// Continues at once if `condition` holds, else tests it once per frame after the updates.
inline auto WaitUntil(std::function<bool()> condition) { return detail::ConditionAwaiter{std::move(condition)}; }
inline auto WaitWhile(std::function<bool()> condition) {
  return detail::ConditionAwaiter{[c = std::move(condition)] { return !c(); }};
}

}  // namespace engine
