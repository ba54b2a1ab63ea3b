#pragma once
// Object identity and handles.
//
// Every scene object and component is an Object with a slot in one process-wide table. A Handle
// names a slot and the generation it had when the handle was made; once the target is destroyed
// the slot's generation moves on and every old handle reads absent, without touching the freed
// memory. Handles are what waiting code (routines, tweens, events, UI) keeps.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/core/block_pool.h"

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects and components come and go all the time (arrows, effects, units): their storage
  // comes from the block pool, so the next one of a like size takes the last one's with no heap
  // call. Handles stay safe: they go by slot and generation, never by address.
  static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { pool::Release(p, bytes); }
  static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

  /// False from the moment the object is destroyed (also when destroyed at once). Named apart
  /// from the game's health test (IDamageable::IsAlive), which would hide it.
  bool Exists() const { return !_destroyed; }
  uint32_t SlotIndex() const { return _slot; }
  uint32_t Generation() const { return _generation; }

 protected:
  /// Makes every handle to this object absent. Called once, by the scene.
  void MarkDestroyed();

 private:
  friend class Scene;
  uint32_t _slot;
  uint32_t _generation;
  bool _destroyed = false;
};

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
/// Every object's slot, by index (main thread only, like every scene object). Built before any
/// object: it needs no code to start out empty.
extern constinit std::vector<ObjectSlot> g_objectSlots;
/// The live object in `slot` if it still has `generation`, else null. Every handle read comes
/// through here: kept inline.
inline Object* LookupSlot(uint32_t slot, uint32_t generation) {
  if (slot >= g_objectSlots.size()) return nullptr;
  const ObjectSlot& s = g_objectSlots[slot];
  return s.generation == generation ? s.object : nullptr;
}
inline constexpr uint32_t kNoSlot = 0xffffffffu;
}  // namespace detail

/// A reference to an object or component (or an interface of one) that reads absent once its
/// target is destroyed. Copying is cheap; a handle never keeps its target alive.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  /// From a target that is itself an Object.
  template <class U>
    requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>
  Handle(U* target) {
    if (target != nullptr) Set(target, target);
  }
  /// From an interface pointer and the Object that implements it.
  Handle(T* target, const Object* owner) {
    if (target != nullptr && owner != nullptr) Set(target, owner);
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : _ptr(other._ptr), _slot(other._slot), _generation(other._generation) {}

  /// The target, or null when it is absent.
  T* Get() const {
    if (_slot == detail::kNoSlot) return nullptr;
    return detail::LookupSlot(_slot, _generation) != nullptr ? _ptr : nullptr;
  }
  T* operator->() const {
    T* p = Get();
    assert(p != nullptr && "Handle dereferenced after its target was destroyed; test it first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  /// True when both name the same target (two absent handles are equal only if both were empty).
  bool SameTarget(const Handle& other) const {
    return _slot == other._slot && _generation == other._generation && _ptr == other._ptr;
  }
  bool operator==(const Handle& other) const { return SameTarget(other); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  /// The pointer given at creation, whether or not the target still exists. Only for identity.
  const void* Identity() const { return _ptr; }
  void Reset() { *this = Handle(); }

 private:
  template <class U>
  friend class Handle;
  void Set(T* target, const Object* owner) {
    _ptr = target;
    _slot = owner->SlotIndex();
    _generation = owner->Generation();
  }
  T* _ptr = nullptr;
  uint32_t _slot = detail::kNoSlot;
  uint32_t _generation = 0;
};

}  // namespace engine
