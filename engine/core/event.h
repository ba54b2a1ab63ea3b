#pragma once
// Multicast events.
//
// Subscribing appends a handler. Unsubscribing removes the most recently appended equal handler
// (the same member function on the same object, the same free function, or the same key) and
// does nothing when there is none. Raising calls the handlers in subscription order from a copy
// of the list taken at the raise, so handlers added or removed meanwhile take effect from the
// next raise; handlers whose target component or object has been destroyed are skipped.

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  /// `method` on `target`. Equal to another subscription of the same method on the same target.
  template <class T>
  void Subscribe(T* target, void (T::*method)(Args...)) {
    Slot s;
    s.object = target;
    s.identity = IdentityOf(method);
    s.call = [target, method](Args... args) { (target->*method)(args...); };
    if constexpr (std::is_base_of_v<Object, T>) s.alive = Handle<Object>(static_cast<Object*>(target));
    _slots.push_back(std::move(s));
  }
  template <class T>
  void Unsubscribe(T* target, void (T::*method)(Args...)) {
    RemoveLast(target, IdentityOf(method));
  }

  /// A free (or static) function.
  void Subscribe(void (*fn)(Args...)) {
    Slot s;
    s.object = nullptr;
    s.identity = IdentityOf(fn);
    s.call = fn;
    _slots.push_back(std::move(s));
  }
  void Unsubscribe(void (*fn)(Args...)) { RemoveLast(nullptr, IdentityOf(fn)); }

  /// Any callable, equal to others subscribed with the same `key`. When `owner` is given the
  /// handler is skipped once that object is destroyed.
  void Subscribe(const void* key, Callback callback, const Object* owner = nullptr) {
    Slot s;
    s.object = key;
    s.call = std::move(callback);
    s.keyed = true;
    if (owner != nullptr) s.alive = Handle<Object>(const_cast<Object*>(owner));
    _slots.push_back(std::move(s));
  }
  void Unsubscribe(const void* key) {
    for (auto it = _slots.rbegin(); it != _slots.rend(); ++it)
      if (it->keyed && it->object == key) {
        _slots.erase(std::next(it).base());
        return;
      }
  }

  void Invoke(Args... args) const {
    if (_slots.empty()) return;
    const std::vector<Slot> copy = _slots;
    for (const Slot& s : copy) {
      if (s.alive.Identity() != nullptr && !s.alive) continue;
      s.call(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

  size_t Count() const { return _slots.size(); }
  bool Empty() const { return _slots.empty(); }
  void Clear() { _slots.clear(); }

 private:
  using Identity = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Slot {
    const void* object = nullptr;
    Identity identity{};
    bool keyed = false;
    Callback call;
    Handle<Object> alive;
  };

  template <class F>
  static Identity IdentityOf(F f) {
    static_assert(sizeof(F) <= sizeof(Identity), "handler identity does not fit");
    Identity id{};
    std::memcpy(id.data(), &f, sizeof(F));
    return id;
  }
  void RemoveLast(const void* object, const Identity& identity) {
    for (auto it = _slots.rbegin(); it != _slots.rend(); ++it)
      if (!it->keyed && it->object == object && it->identity == identity) {
        _slots.erase(std::next(it).base());
        return;
      }
  }

  std::vector<Slot> _slots;
};

}  // namespace engine
