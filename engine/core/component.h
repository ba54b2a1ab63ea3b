#pragma once
// The base of everything attached to a scene object.
//
// Lifecycle, in the order the engine calls the hooks:
//   Awake        once, when the object is first active in the hierarchy; for a template copy
//                after the whole copy is built and posed, parents before children.
//   OnEnable     each time the component becomes enabled and its object active (after Awake).
//   Start        once, at the start of the first frame in which the component is enabled,
//                before any of its Update/FixedUpdate calls.
//   FixedUpdate  before every physics step, while enabled.
//   Update       every frame, while enabled.
//   LateUpdate   every frame after the tweens and animators, while enabled.
//   OnDisable    when disabled, deactivated or destroyed (only after an OnEnable).
//   OnDestroy    once, when destroyed (only after an Awake).
// Don't call the base versions of these hooks: the engine uses them to learn which hooks a
// component type leaves out.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *_owner; }
  Transform& transform() const;

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  /// Enabled, awake, and its object active in the hierarchy (kept by the scene as those change:
  /// every hook pass asks it of every component).
  bool IsActiveAndEnabled() const { return _live; }

  /// Starts `routine` under this component and runs it to its first wait. Does nothing (and
  /// returns an empty handle) when the object is inactive: routines don't run there.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& routine);
  void StopAllCoroutines();
  size_t RunningCoroutineCount() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Calls the handler registered under `name`, if any. Returns whether one ran.
  bool ReceiveMessage(std::string_view name);

  /// Engine components (colliders, bodies, renderers, animators, UI elements) answer 0: when a
  /// template copy or an activated hierarchy wakes, every pass-0 component wakes before any
  /// other, so game components' Awake can already query physics and find them ready.
  virtual int WakePass() const { return 1; }

 protected:
  virtual void Awake() { _hooks &= ~kHookAwake; }
  virtual void OnEnable() {}
  virtual void Start() { _hooks &= ~kHookStart; }
  virtual void FixedUpdate() { _hooks &= ~kHookFixed; }
  virtual void Update() { _hooks &= ~kHookUpdate; }
  virtual void LateUpdate() { _hooks &= ~kHookLate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  /// Makes `fn` callable by name through GameObject::SendMessage (animation events use this).
  void RegisterMessage(std::string name, std::function<void()> fn);

 private:
  friend class GameObject;
  friend class Scene;
  friend class Runtime;

  static constexpr unsigned kHookAwake = 1, kHookStart = 2, kHookFixed = 4, kHookUpdate = 8, kHookLate = 16;

  void RunStart();
  void EnableNow();
  void DisableNow();
  /// Works out IsActiveAndEnabled again; called whenever one of its parts changes.
  void RefreshLive();

  GameObject* _owner = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _onEnableCalled = false;
  bool _startQueued = false;
  bool _destroying = false;
  bool _live = false;  // IsActiveAndEnabled
  unsigned _hooks = kHookAwake | kHookStart | kHookFixed | kHookUpdate | kHookLate;
  std::vector<std::shared_ptr<RoutineTask>, pool::Allocator<std::shared_ptr<RoutineTask>>> _routines;
  std::vector<std::pair<std::string, std::function<void()>>, pool::Allocator<std::pair<std::string, std::function<void()>>>>
      _messages;
};

}  // namespace engine
