#pragma once
// An allocator that keeps the single objects it is given back, for the next allocation of the
// same type, instead of returning them to the heap: for records made and dropped all the time
// (contact pairs, tween states) whose number stays bounded. Arrays go to the heap as usual.
// The kept blocks stay with the program until it ends. Main thread only, like the scene. Under
// the address sanitizer every block goes back to the heap, so a use after free is still caught.

#include <cstddef>
#include <new>

namespace engine {

template <class T>
struct RecyclingAllocator {
  using value_type = T;
  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n == 1 && kRecycled && FreeList() != nullptr) {
      Free* f = FreeList();
      FreeList() = f->next;
      return reinterpret_cast<T*>(f);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n == 1 && kRecycled) {
      Free* f = reinterpret_cast<Free*>(p);
      f->next = FreeList();
      FreeList() = f;
      return;
    }
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const {
    return true;
  }

 private:
  struct Free {
    Free* next;
  };
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kRecycled = false;
#else
  static constexpr bool kRecycled = sizeof(T) >= sizeof(Free) && alignof(T) >= alignof(Free);
#endif
  static Free*& FreeList() {
    static Free* head = nullptr;
    return head;
  }
};

}  // namespace engine
