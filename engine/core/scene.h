#pragma once
// The scene: owns every scene object, creates copies of templates, destroys, finds, and runs the
// per-component hooks for the Runtime's frame.
//
// Order of the scene ("scene order"): root objects in the order they became roots, each followed
// by its descendants depth-first in child order; components in the order they were added.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"

namespace engine {

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// A new, empty, active object, at the root or under `parent` (local pose identity).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);

  /// A copy of `prefab` at a world pose, optionally under `parent` (the world pose is kept).
  /// The whole hierarchy is built and posed first, then every component wakes (parents before
  /// children), then the active ones are enabled.
  GameObject& Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
  GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);

  /// Destroys at the end of this frame, or `delaySeconds` of game time later. The target counts
  /// as existing until then.
  void Destroy(Object& target, double delaySeconds = 0.0);
  /// Disables and destroys now; every handle to it is absent from here on. Memory is freed at the
  /// end of the frame, so code still on the stack stays safe.
  void DestroyImmediate(Object& target);
  /// Marks a root object to survive the loading of another scene.
  void DontDestroyOnLoad(GameObject& object);

  const std::vector<GameObject*>& Roots() const { return _roots; }
  size_t ObjectCount() const { return _objects.size(); }

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* root : _roots)
      if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* root : _roots) root->CollectInChildren(out, includeInactive);
    return out;
  }
  /// The first active object with this name / tag in scene order, or null.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

  /// Destroys every object that was not marked to survive scene loads.
  void Clear(bool includePersistent = false);

  // Frame steps, called by the Runtime.
  void RunStarts();
  void RunFixedUpdates();
  void RunUpdates();
  void RunLateUpdates();
  void RunScheduledDestruction(double gameTime);
  void FreeDestroyed();

  // Internal, for GameObject / Transform / Component.
  void Reparent(GameObject& object, Transform* parent);
  size_t RootIndex(const GameObject& object) const;
  void OnActiveSelfChanged(GameObject& object);
  void OnComponentAdded(Component& component);
  void OnComponentEnabledChanged(Component& component);
  bool IsBuilding() const { return _buildDepth > 0; }
  /// Keeps the room of a freed object's long name for the next copy's (a template's name is
  /// copied into every copy, and the longer ones don't fit in a string's own room).
  void KeepName(std::string&& name);

 private:
  struct Scheduled {
    Handle<Object> target;
    double due;
    bool endOfFrame;
  };
  using HookList = std::vector<Handle<Component>>;
  struct Pose {
    Vec3 position;
    Quat rotation;
  };

  GameObject& InstantiateImpl(const Prefab& prefab, Transform* parent, const Pose* pose);
  std::string TakeName(std::string_view name);

  void RefreshActive(GameObject& top);
  void Awaken(Component& c);
  /// Wakes the sleeping components of `objects` (in that order): engine components first.
  void WakeAll(const std::vector<GameObject*>& objects);
  void Register(Component& c);
  void DestroyObjectNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void RunHookList(HookList& list, unsigned hookBit, void (*call)(Component&));
  static void Walk(GameObject& top, std::vector<GameObject*>& out);

  std::vector<std::string> _spareNames;  // before the objects: still there while they go
  std::vector<std::unique_ptr<GameObject>> _objects;
  std::vector<GameObject*> _roots;
  std::vector<std::unique_ptr<Object>> _graveyard;
  std::vector<std::unique_ptr<Object>> _freeing;  // the graveyard being freed
  std::vector<Handle<GameObject>> _withDeadComponents;  // compacted by FreeDestroyed
  std::vector<Scheduled> _scheduled;
  std::vector<Handle<Object>> _due;  // reused by RunScheduledDestruction
  // Object lists for the work of one call (destroying, waking a copy, activating), kept for the
  // next call; hooks run inside may start another, which takes the next buffer down.
  std::deque<std::vector<GameObject*>> _walkBuffers;
  size_t _walkDepth = 0;
  struct Borrowed {
    Scene& scene;
    std::vector<GameObject*>& list;
    explicit Borrowed(Scene& s);
    ~Borrowed();
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
  };
  HookList _startQueue, _fixedList, _updateList, _lateList;
  int _buildDepth = 0;
  std::vector<GameObject*> _buildRoots;
};

}  // namespace engine
