#pragma once
// Work for the main thread: any thread may append an action; the main thread takes them all
// out in one step and runs them. Appends and the taking hold one lock, so an action appended
// while the taken ones run waits for the next take; none is lost or taken twice.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace Tamsel::Scripts::Ads {

class ActionQueue {
 public:
  using Action = std::function<void()>;

  /// Any thread. An empty action is kept and skipped when run.
  void Enqueue(Action action);
  /// Moves every queued action out, in the order appended, and leaves the queue empty.
  std::vector<Action> TakeAll();
  size_t Count() const;

 private:
  mutable std::mutex _mutex;
  std::vector<Action> _actions;
};

}  // namespace Tamsel::Scripts::Ads
