#pragma once
// Background tasks with a millisecond delay: the one piece of work of the game that runs off the
// main thread (the ad formats' load retries wait here). A task waits its delay on a thread of
// its own, then runs there; it must touch only what is safe to touch from another thread.
//
// One per runtime (a runtime service). Tasks still waiting when the runtime ends are dropped
// without running; a task that is running is waited for. A task that throws ends quietly.
// Tests may replace the threads with a runner of their own (SetRunner).
//
// RunAfter and SetRunner are main-thread calls.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/runtime.h"

namespace kits::ads {

class BackgroundTasks final : public engine::Service {
 public:
  using Task = std::function<void()>;
  /// Takes over every RunAfter: gets the delay and the task, and runs the task when it likes.
  using Runner = std::function<void(std::chrono::milliseconds delay, Task task)>;

  explicit BackgroundTasks(engine::Runtime& runtime);
  /// Wakes every waiting task (which then drops its work) and joins every thread.
  ~BackgroundTasks() override;
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  /// The tasks of the current runtime.
  static BackgroundTasks& Get();

  /// Runs `task` on another thread once `delay` has passed.
  void RunAfter(std::chrono::milliseconds delay, Task task);

  /// Replaces the threads with `runner`; an empty runner brings them back.
  void SetRunner(Runner runner) { _runner = std::move(runner); }

  /// Threads started and not yet joined (finished ones are joined at the next RunAfter).
  size_t ThreadCount() const { return _workers.size(); }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void JoinFinished();

  std::mutex _mutex;
  std::condition_variable _wake;
  bool _stopping = false;  // guarded by _mutex
  std::vector<Worker> _workers;
  Runner _runner;
};

}  // namespace kits::ads
