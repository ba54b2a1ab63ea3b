/*
 * Passes actions between threads through one vector guarded by a mutex.
 */
#include "framework/ads/action_queue.h"

#include <utility>

namespace Tamsel::Scripts::Ads {

void ActionQueue::Enqueue(Action action) {
  std::lock_guard<std::mutex> lock(_mutex);
  _actions.push_back(std::move(action));
}

std::vector<ActionQueue::Action> ActionQueue::TakeAll() {
  std::lock_guard<std::mutex> lock(_mutex);
  // Only the swap happens under the lock; the caller runs the actions after its release, so they
  // may call Enqueue without deadlock.
  return std::exchange(_actions, {});
}

size_t ActionQueue::Count() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _actions.size();
}

}  // namespace Tamsel::Scripts::Ads
