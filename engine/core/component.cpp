#include "engine/core/component.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/recycling_allocator.h"
#include "engine/core/runtime.h"

namespace engine {

Component::~Component() {
  for (auto& task : _routines) Runtime::Stop(task);
}

Transform& Component::transform() const { return _owner->transform(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  RefreshLive();
  if (Exists()) _owner->GetScene().OnComponentEnabledChanged(*this);
}

void Component::RefreshLive() {
  _live = Exists() && _enabled && _awoken && _owner != nullptr && _owner->ActiveInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!routine || !Exists() || !_owner->ActiveInHierarchy()) return {};
  // Routines start and end all the time: their records are kept for the next ones.
  auto task = std::allocate_shared<RoutineTask>(RecyclingAllocator<RoutineTask>());
  task->root = routine.Release();
  task->root.promise().task = task.get();
  task->owner = Handle<Component>(this);
  // Drop the records of routines that have ended, so long-lived components don't accumulate them.
  std::erase_if(_routines, [](const auto& t) { return t->finished || t->stopped; });
  _routines.push_back(task);
  Runtime::Resume(task, task->root);
  return RoutineHandle(task);
}

void Component::StopCoroutine(const RoutineHandle& routine) {
  if (auto task = routine.Lock()) Runtime::Stop(task);
}

void Component::StopAllCoroutines() {
  // Stopping may run destructors that start or stop routines; work on the list taken out.
  auto tasks = std::move(_routines);
  _routines.clear();
  for (auto& task : tasks) Runtime::Stop(task);
}

size_t Component::RunningCoroutineCount() const {
  return static_cast<size_t>(
      std::count_if(_routines.begin(), _routines.end(), [](const auto& t) { return !t->finished && !t->stopped; }));
}

void Component::RegisterMessage(std::string name, std::function<void()> fn) {
  _messages.emplace_back(std::move(name), std::move(fn));
}

bool Component::ReceiveMessage(std::string_view name) {
  for (auto& [n, fn] : _messages)
    if (n == name) {
      fn();
      return true;
    }
  return false;
}

void Component::RunStart() {
  _started = true;
  Start();
}

void Component::EnableNow() {
  if (_onEnableCalled) return;
  _onEnableCalled = true;
  OnEnable();
}

void Component::DisableNow() {
  if (!_onEnableCalled) return;
  _onEnableCalled = false;
  OnDisable();
}

}  // namespace engine
