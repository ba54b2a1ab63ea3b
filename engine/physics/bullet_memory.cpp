// Bullet's memory: its bodies, shapes, broadphase proxies, tree nodes and the contact manifolds
// past its own pools, kept together in blocks of their own.
//
// From the general heap they end up spread among the game's objects (a unit's many components
// lie between two of its bodies), and a step that visits every pair touches them all: far
// apart, they cost a crowded step some 15 % more than the same bodies made in one go. Small
// requests come from free lists per size, carved from large chunks that only Bullet uses;
// large ones (its growing arrays) go to the general heap. Nothing goes back to the system:
// what a body frees serves the next body.
//
// Under the address sanitizer Bullet keeps the general heap, where the sanitizer watches it.

#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BF_BULLET_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_BULLET_OWN_HEAP 0
#endif
#endif
#ifndef BF_BULLET_OWN_HEAP
#define BF_BULLET_OWN_HEAP 1
#endif

namespace engine::detail {

#if BF_BULLET_OWN_HEAP
namespace {

constexpr size_t kGrain = 16;          // every block is aligned to this and sized in steps of it
constexpr size_t kLargest = 2048;      // above this, the general heap
constexpr size_t kClasses = kLargest / kGrain;
constexpr size_t kChunk = size_t{1} << 21;  // the chunks carved up, aligned to their size

struct FreeBlock {
  FreeBlock* next;
};

struct Heap {
  std::mutex lock;
  FreeBlock* free[kClasses + 1] = {};
  char* cursor = nullptr;  // what is left of the newest chunk
  char* end = nullptr;
  std::vector<uintptr_t> chunks;  // sorted

  bool Owns(const void* p) const {
    const uintptr_t base = reinterpret_cast<uintptr_t>(p) & ~(kChunk - 1);
    return std::binary_search(chunks.begin(), chunks.end(), base);
  }

  void* Carve(size_t size) {
    if (cursor == nullptr || static_cast<size_t>(end - cursor) < size) {
      auto* chunk = static_cast<char*>(std::aligned_alloc(kChunk, kChunk));
      if (chunk == nullptr) return nullptr;
      chunks.insert(std::upper_bound(chunks.begin(), chunks.end(), reinterpret_cast<uintptr_t>(chunk)),
                    reinterpret_cast<uintptr_t>(chunk));
      cursor = chunk;
      end = chunk + kChunk;
    }
    void* p = cursor;
    cursor += size;
    return p;
  }
};

Heap& TheHeap() {
  // Never destroyed: Bullet objects may be freed as late as the program's own statics go.
  static Heap* heap = new Heap();
  return *heap;
}

// Bullet frees without saying how much it asked for: a block from the free lists starts with
// a header of one grain that holds its size class.
void* Allocate(size_t size, int alignment) {
  if (size + kGrain > kLargest || alignment > static_cast<int>(kGrain)) {
    const size_t align = std::max<size_t>(static_cast<size_t>(std::max(alignment, 1)), kGrain);
    return std::aligned_alloc(align, (std::max<size_t>(size, 1) + align - 1) / align * align);
  }
  const size_t cls = (size + kGrain + kGrain - 1) / kGrain;
  Heap& heap = TheHeap();
  char* p = nullptr;
  {
    std::lock_guard<std::mutex> guard(heap.lock);
    if (FreeBlock* b = heap.free[cls]) {
      heap.free[cls] = b->next;
      p = reinterpret_cast<char*>(b);
    } else {
      p = static_cast<char*>(heap.Carve(cls * kGrain));
    }
  }
  if (p == nullptr) return nullptr;
  *reinterpret_cast<size_t*>(p) = cls;
  return p + kGrain;
}

void Free(void* memblock) {
  if (memblock == nullptr) return;
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  if (!heap.Owns(memblock)) {
    std::free(memblock);
    return;
  }
  char* p = static_cast<char*>(memblock) - kGrain;
  const size_t cls = *reinterpret_cast<size_t*>(p);
  auto* b = reinterpret_cast<FreeBlock*>(p);
  b->next = heap.free[cls];
  heap.free[cls] = b;
}

}  // namespace
#endif

void UseBulletHeap() {
#if BF_BULLET_OWN_HEAP
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustomAligned(&Allocate, &Free); });
#endif
}

}  // namespace engine::detail
