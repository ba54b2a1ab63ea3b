#pragma once
// A scene object: name, tag, layer, active flag, a transform, and its components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  /// Physics layer, 0 to 31.
  int Layer() const { return _layer; }
  void SetLayer(int layer);
  /// How many times so far an object was moved onto `layer` from another one (by SetLayer).
  static uint64_t LayerEntries(int layer) { return s_layerEntries[layer]; }
  /// How many times so far an object was moved from one layer to another, onto any.
  static uint64_t LayerMoves() { return s_layerMoves; }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  /// Activating wakes and enables the components of every object below that becomes active;
  /// deactivating disables them and ends their routines.
  void SetActive(bool active);

  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }
  Scene& GetScene() const { return *_scene; }

  /// Adds a component. Inside a template build it wakes with the whole copy; otherwise at once
  /// if the object is active.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components)
      if (c->Exists())
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
      if (c->Exists())
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  /// This object first, then its descendants depth-first in hierarchy order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.Children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// The same into `out` (emptied first), which keeps its room for the next call.
  template <class T, class A>
  void GetComponentsInChildren(std::vector<T*, A>& out, bool includeInactive = false) const {
    out.clear();
    CollectInChildren(out, includeInactive);
  }
  /// This object first, then each ancestor, nearest first.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &_transform; t != nullptr; t = t->Parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  using ComponentList = std::vector<std::unique_ptr<Component>, pool::Allocator<std::unique_ptr<Component>>>;
  const ComponentList& Components() const { return _components; }
  /// Moves on whenever a component is added to this object or one of its components is
  /// destroyed: what GetComponent answered stays true while it stays the same.
  uint64_t ComponentsVersion() const { return _componentsVersion; }

  /// Calls the handler named `name` on every component that registered one.
  void SendMessage(std::string_view name);

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void Attach(std::unique_ptr<Component> component);
  template <class T, class A>
  void CollectInChildren(std::vector<T*, A>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (const auto& c : _components)
      if (c->Exists())
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (Transform* child : _transform.Children())
      child->gameObject().CollectInChildren(out, includeInactive);
  }

  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  static inline uint64_t s_layerEntries[32] = {};
  static inline uint64_t s_layerMoves = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _persistent = false;
  bool _inBuild = false;     // created by a template copy that is still being built
  bool _destroying = false;
  size_t _storageIndex = 0;
  uint64_t _componentsVersion = 0;
  Transform _transform;
  ComponentList _components;
};

/// GetComponent<T> of one object, asked again only when that object's components changed: for
/// a component that looks up a neighbour of its own every frame.
template <class T>
class CachedComponent {
 public:
  T* Get(const GameObject& object) {
    // By slot and generation, not address: a new object may take a destroyed one's storage.
    if (object.ComponentsVersion() != _version || object.SlotIndex() != _slot || object.Generation() != _generation) {
      _found = object.GetComponent<T>();
      _slot = object.SlotIndex();
      _generation = object.Generation();
      _version = object.ComponentsVersion();
    }
    return _found;
  }

 private:
  T* _found = nullptr;
  uint32_t _slot = detail::kNoSlot;
  uint32_t _generation = 0;
  uint64_t _version = 0;
};

template <class T>
T* Component::GetComponent() const {
  return _owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return _owner->GetComponentInParent<T>();
}

}  // namespace engine
