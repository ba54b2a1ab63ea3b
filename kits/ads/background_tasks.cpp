/*
 * Without a runner, each delayed task gets a thread that waits on one shared condition variable,
 * which lets the destructor cut the waits short through _stopping. Threads flag themselves done as
 * their last step, and the next RunAfter joins the flagged ones.
 */
#include "kits/ads/background_tasks.h"

#include <utility>

namespace kits::ads {

BackgroundTasks::BackgroundTasks(engine::Runtime&) {}

BackgroundTasks::~BackgroundTasks() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (Worker& worker : _workers)
    if (worker.thread.joinable()) worker.thread.join();
}

BackgroundTasks& BackgroundTasks::Get() { return engine::Runtime::Current().GetService<BackgroundTasks>(); }

void BackgroundTasks::RunAfter(std::chrono::milliseconds delay, Task task) {
  if (_runner) {
    _runner(delay, std::move(task));
    return;
  }
  JoinFinished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, delay, task = std::move(task), done] {
    bool stopped;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      // True once _stopping is set, false if the delay ran out first. The lock ends with this
      // block, so a running task does not block the others.
      stopped = _wake.wait_for(lock, delay, [this] { return _stopping; });
    }
    if (!stopped) {
      try {
        task();
      } catch (...) {
        // Dropped: nothing of a background task may reach the main thread this way.
      }
    }
    done->store(true);
  });
  _workers.push_back({std::move(thread), std::move(done)});
}

void BackgroundTasks::JoinFinished() {
  std::erase_if(_workers, [](Worker& worker) {
    if (!worker.done->load()) return false;
    worker.thread.join();
    return true;
  });
}

}  // namespace kits::ads
