#pragma once
// Multicast events.
//
// Subscribing appends a handler. Unsubscribing removes the most recently appended equal handler
// (the same member function on the same object, the same free function, or the same key) and
// does nothing when there is none. Raising calls the handlers in subscription order. Changes made
// while a raise runs are safe: handlers added meanwhile join from the next raise; handlers
// removed meanwhile, or whose target component or object has been destroyed, are skipped.
// A raise allocates nothing: removed slots are only marked while a raise walks the list and are
// dropped after it.
//
// Callers without a component of their own to tie a handler to take a Subscription from Listen:
// it unsubscribes when dropped, and may outlive the event.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

/// Ends a Listen subscription when dropped or reset. Move-only.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<void> event, void (*remove)(void*, const void*), void* target,
               std::unique_ptr<char> key)
      : _event(std::move(event)), _remove(remove), _target(target), _key(std::move(key)) {}
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      _event = std::move(other._event);
      _remove = std::exchange(other._remove, nullptr);
      _target = other._target;
      _key = std::move(other._key);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (_remove != nullptr && !_event.expired()) _remove(_target, _key.get());
    _remove = nullptr;
    _event.reset();
    _key.reset();
  }
  explicit operator bool() const { return _remove != nullptr && !_event.expired(); }

 private:
  std::weak_ptr<void> _event;
  void (*_remove)(void*, const void*) = nullptr;
  void* _target = nullptr;
  std::unique_ptr<char> _key;  // its address is the subscription's key, unique while it lives
};

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() = default;
  // A copy has the handlers but not the raise in progress, nor the tokens of the original.
  Event(const Event& other) : _slots(other.LiveSlots()) {}
  Event& operator=(const Event& other) {
    if (this != &other) Replace(other.LiveSlots());
    return *this;
  }

  /// `method` on `target`. Equal to another subscription of the same method on the same target.
  template <class T>
  void Subscribe(T* target, void (T::*method)(Args...)) {
    Slot s;
    s.object = target;
    s.identity = IdentityOf(method);
    s.call = [target, method](Args... args) { (target->*method)(args...); };
    if constexpr (std::is_base_of_v<Object, T>) s.alive = Handle<Object>(static_cast<Object*>(target));
    Add(std::move(s));
  }
  template <class T>
  void Unsubscribe(T* target, void (T::*method)(Args...)) {
    RemoveLast(false, target, IdentityOf(method));
  }

  /// A free (or static) function.
  void Subscribe(void (*fn)(Args...)) {
    Slot s;
    s.object = nullptr;
    s.identity = IdentityOf(fn);
    s.call = fn;
    Add(std::move(s));
  }
  void Unsubscribe(void (*fn)(Args...)) { RemoveLast(false, nullptr, IdentityOf(fn)); }

  /// Any callable, equal to others subscribed with the same `key`. When `owner` is given the
  /// handler is skipped once that object is destroyed.
  void Subscribe(const void* key, Callback callback, const Object* owner = nullptr) {
    Slot s;
    s.object = key;
    s.call = std::move(callback);
    s.keyed = true;
    if (owner != nullptr) s.alive = Handle<Object>(const_cast<Object*>(owner));
    Add(std::move(s));
  }
  void Unsubscribe(const void* key) { RemoveLast(true, key, Identity{}); }

  /// Any callable, for as long as the returned token lives.
  Subscription Listen(Callback callback) {
    if (!_life) _life = std::make_shared<char>(0);
    auto key = std::make_unique<char>(0);
    Subscribe(key.get(), std::move(callback));
    return Subscription(_life, &Event::RemoveByKey, this, std::move(key));
  }

  void Invoke(Args... args) const {
    const size_t n = _slots.size();
    if (n == 0) return;
    ++_raising;
    for (size_t i = 0; i < n; ++i) {
      // By index, and the slot read afresh: the list may grow (into _added) but not shrink or
      // move while a raise runs.
      const Slot& s = _slots[i];
      if (s.removed) continue;
      if (s.alive.Identity() != nullptr && !s.alive) continue;
      s.call(args...);
    }
    if (--_raising == 0) Settle();
  }
  void operator()(Args... args) const { Invoke(args...); }

  size_t Count() const {
    size_t live = 0;
    for (const Slot& s : _slots) live += s.removed ? 0 : 1;
    for (const Slot& s : _added) live += s.removed ? 0 : 1;
    return live;
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    if (_raising > 0) {
      for (Slot& s : _slots) s.removed = true;
      _added.clear();
      _anyRemoved = true;
      return;
    }
    _slots.clear();
    _added.clear();
  }

 private:
  using Identity = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Slot {
    const void* object = nullptr;
    Identity identity{};
    bool keyed = false;
    bool removed = false;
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
  static void RemoveByKey(void* self, const void* key) { static_cast<Event*>(self)->Unsubscribe(key); }

  void Add(Slot&& s) {
    // While a raise walks _slots, a push could move the handler that is running.
    (_raising > 0 ? _added : _slots).push_back(std::move(s));
  }
  bool Matches(const Slot& s, bool keyed, const void* object, const Identity& identity) const {
    return !s.removed && s.keyed == keyed && s.object == object && (keyed || s.identity == identity);
  }
  void RemoveLast(bool keyed, const void* object, const Identity& identity) {
    // The most recent first: those added during a raise are newer than the list being walked.
    for (auto it = _added.rbegin(); it != _added.rend(); ++it)
      if (Matches(*it, keyed, object, identity)) {
        _added.erase(std::next(it).base());
        return;
      }
    for (auto it = _slots.rbegin(); it != _slots.rend(); ++it)
      if (Matches(*it, keyed, object, identity)) {
        if (_raising > 0) {
          it->removed = true;
          _anyRemoved = true;
        } else {
          _slots.erase(std::next(it).base());
        }
        return;
      }
  }
  // After the outermost raise: drop what was removed, then let in what was added.
  void Settle() const {
    if (_anyRemoved) std::erase_if(_slots, [](const Slot& s) { return s.removed; });
    _anyRemoved = false;
    for (Slot& s : _added) _slots.push_back(std::move(s));
    _added.clear();
  }
  std::vector<Slot> LiveSlots() const {
    std::vector<Slot> out;
    for (const Slot& s : _slots)
      if (!s.removed) out.push_back(s);
    for (const Slot& s : _added) out.push_back(s);
    return out;
  }
  void Replace(std::vector<Slot> slots) {
    Clear();
    if (_raising > 0) {
      _added = std::move(slots);
    } else {
      _slots = std::move(slots);
    }
  }

  // Mutable: a raise (const, like calling a function) settles the changes made during it.
  mutable std::vector<Slot> _slots;
  mutable std::vector<Slot> _added;
  mutable int _raising = 0;
  mutable bool _anyRemoved = false;
  std::shared_ptr<char> _life;  // tokens hold it weakly, to know the event is still there
};

}  // namespace engine
