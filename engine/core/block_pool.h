#pragma once
// Small blocks kept for reuse: scene objects, components and their lists are made and dropped
// all the time in a battle (arrows, hit effects, units), mostly at a few sizes. A freed block
// goes on the free list of its size class and serves the next request of that class with no
// heap call. What the lists keep is capped (kKeepLimit); beyond it, blocks go back to the heap.
//
// Main thread only, like the scene. Under the address sanitizer a kept block is poisoned, and
// reuse is first in, first out, so a use after free still shows unless every other kept block
// of its class was used since.

#include <cstddef>
#include <new>
#include <vector>

namespace engine::pool {

/// Requests above this go to the heap as usual.
inline constexpr std::size_t kMaxBlock = 2048;
/// Most bytes the free lists keep, over every class.
inline constexpr std::size_t kKeepLimit = std::size_t{4} << 20;

/// At least `bytes` (aligned as operator new aligns), from a free list when one has a block.
void* Allocate(std::size_t bytes);
/// Gives back a block from Allocate of the same `bytes`.
void Release(void* block, std::size_t bytes) noexcept;
/// Bytes waiting on the free lists.
std::size_t KeptBytes();
/// Gives every kept block back to the heap.
void Trim();

/// The pool as a standard allocator, for the lists of pooled objects.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the pool aligns as operator new does");
    return static_cast<T*>(Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { Release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const {
    return true;
  }
};

/// A list whose room comes from the pool: for the lists of objects that come and go.
template <class T>
using Vector = std::vector<T, Allocator<T>>;

}  // namespace engine::pool
