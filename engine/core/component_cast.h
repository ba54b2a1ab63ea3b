#pragma once
// ComponentCast<T>(component): what dynamic_cast<T*> answers, learned once per concrete type.
//
// Looking a component up by its kind (GetComponent<T>, the physics owner search, a rect's
// parent rect) runs every frame for many objects; a failing dynamic_cast walks the class tree
// comparing type names. Here the concrete type's identity (its type_info, one per type in the
// program) keys a small table per T holding where the T part of such an object sits, or that it
// has none. Main thread only, like every scene object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {
inline constexpr std::ptrdiff_t kNotConvertible = PTRDIFF_MIN;
}  // namespace detail

template <class T, class From>
T* ComponentCast(From* from) {
  static_assert(std::is_polymorphic_v<From>, "ComponentCast needs a polymorphic source");
  if (from == nullptr) return nullptr;
  if constexpr (std::is_base_of_v<T, From>) {
    return static_cast<T*>(from);
  } else {
    struct Entry {
      const std::type_info* type;
      std::ptrdiff_t offset;
    };
    constexpr size_t kSize = 128;  // far more concrete component types than the game has
    static std::array<Entry, kSize> table{};
    const std::type_info* type = &typeid(*from);
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % kSize;
    for (size_t probe = 0; probe < kSize; ++probe, i = (i + 1) % kSize) {
      Entry& e = table[i];
      if (e.type == type) {
        if (e.offset == detail::kNotConvertible) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(from) + e.offset);
      }
      if (e.type == nullptr) {
        T* to = dynamic_cast<T*>(from);
        e.offset = to == nullptr ? detail::kNotConvertible : reinterpret_cast<char*>(to) - reinterpret_cast<char*>(from);
        e.type = type;
        return to;
      }
    }
    return dynamic_cast<T*>(from);  // the table is full: ask every time
  }
}

}  // namespace engine
