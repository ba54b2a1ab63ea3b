#include "engine/core/block_pool.h"

#include <sanitizer/asan_interface.h>


namespace engine::pool {

namespace {
// Classes 16 bytes apart up to 512, then 64 apart up to kMaxBlock.
constexpr std::size_t kFine = 512;
constexpr std::size_t kFineClasses = kFine / 16;
constexpr std::size_t kClasses = kFineClasses + (kMaxBlock - kFine) / 64;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFirstInFirstOut = true;
#else
constexpr bool kFirstInFirstOut = false;
#endif

struct Free {
  Free* next;
};
struct FreeList {
  Free* head;
  Free* tail;  // for first in, first out
};

// Built before any object: constant-initialised, no code runs to make them.
constinit FreeList g_lists[kClasses] = {};
constinit std::size_t g_keptBytes = 0;

constexpr std::size_t ClassOf(std::size_t bytes) {
  if (bytes <= kFine) return bytes == 0 ? 0 : (bytes - 1) / 16;
  return kFineClasses + (bytes - kFine - 1) / 64;
}
constexpr std::size_t ClassBytes(std::size_t c) { return c < kFineClasses ? (c + 1) * 16 : kFine + (c - kFineClasses + 1) * 64; }
static_assert(ClassOf(1) == 0 && ClassOf(16) == 0 && ClassOf(17) == 1 && ClassOf(512) == kFineClasses - 1);
static_assert(ClassOf(513) == kFineClasses && ClassOf(kMaxBlock) == kClasses - 1);
static_assert(ClassBytes(ClassOf(500)) >= 500 && ClassBytes(ClassOf(kMaxBlock)) == kMaxBlock);

void Poison(Free* f, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(f, bytes); }
void Unpoison(Free* f, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(f, bytes); }
}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes > kMaxBlock) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  const std::size_t size = ClassBytes(c);
  FreeList& list = g_lists[c];
  if (Free* f = list.head) {
    Unpoison(f, size);
    list.head = f->next;
    if (list.head == nullptr) list.tail = nullptr;
    g_keptBytes -= size;
    return f;
  }
  return ::operator new(size);
}

void Release(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes > kMaxBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  const std::size_t size = ClassBytes(c);
  if (g_keptBytes + size > kKeepLimit) {
    ::operator delete(block);
    return;
  }
  FreeList& list = g_lists[c];
  Free* f = static_cast<Free*>(block);
  if (kFirstInFirstOut && list.tail != nullptr) {
    f->next = nullptr;
    Unpoison(list.tail, sizeof(Free));
    list.tail->next = f;
    Poison(list.tail, size);
    list.tail = f;
  } else {
    f->next = list.head;
    list.head = f;
    if (list.tail == nullptr) list.tail = f;
  }
  Poison(f, size);
  g_keptBytes += size;
}

std::size_t KeptBytes() { return g_keptBytes; }

void Trim() {
  for (std::size_t c = 0; c < kClasses; ++c) {
    FreeList& list = g_lists[c];
    while (Free* f = list.head) {
      Unpoison(f, ClassBytes(c));
      list.head = f->next;
      ::operator delete(f);
    }
    list.tail = nullptr;
  }
  g_keptBytes = 0;
}

}  // namespace engine::pool
