#include "engine/core/block_pool.h"

#include <sanitizer/asan_interface.h>

#include <vector>

namespace engine::pool {

namespace {
// Classes 16 bytes apart up to 512, then 64 apart up to kMaxBlock.
constexpr std::size_t kFine = 512;
constexpr std::size_t kFineClasses = kFine / 16;
constexpr std::size_t kClasses = kFineClasses + (kMaxBlock - kFine) / 64;

constexpr std::size_t ClassOf(std::size_t bytes) {
  if (bytes <= kFine) return bytes == 0 ? 0 : (bytes - 1) / 16;
  return kFineClasses + (bytes - kFine - 1) / 64;
}
constexpr std::size_t ClassBytes(std::size_t c) { return c < kFineClasses ? (c + 1) * 16 : kFine + (c - kFineClasses + 1) * 64; }
static_assert(ClassOf(1) == 0 && ClassOf(16) == 0 && ClassOf(17) == 1 && ClassOf(512) == kFineClasses - 1);
static_assert(ClassOf(513) == kFineClasses && ClassOf(kMaxBlock) == kClasses - 1);
static_assert(ClassBytes(ClassOf(500)) >= 500 && ClassBytes(ClassOf(kMaxBlock)) == kMaxBlock);

constinit std::size_t g_keptBytes = 0;

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the lists are kept beside the blocks, not in them: all of a kept
// block stays poisoned, and the leak checker (which reads no poisoned memory) still finds every
// kept block held. First in, first out.
struct Queue {
  std::vector<void*> blocks;
  std::size_t head = 0;
};
constinit Queue* g_queues[kClasses] = {};

void* Pop(std::size_t c) {
  Queue* q = g_queues[c];
  if (q == nullptr || q->head == q->blocks.size()) return nullptr;
  void* block = q->blocks[q->head++];
  if (q->head == q->blocks.size()) {
    q->blocks.clear();
    q->head = 0;
  } else if (q->head >= 256 && q->head * 2 >= q->blocks.size()) {
    q->blocks.erase(q->blocks.begin(), q->blocks.begin() + static_cast<std::ptrdiff_t>(q->head));
    q->head = 0;
  }
  ASAN_UNPOISON_MEMORY_REGION(block, ClassBytes(c));
  return block;
}
void Push(std::size_t c, void* block) {
  if (g_queues[c] == nullptr) g_queues[c] = new Queue;
  g_queues[c]->blocks.push_back(block);
  ASAN_POISON_MEMORY_REGION(block, ClassBytes(c));
}
#else
// Each kept block holds the link to the next of its class: last in, first out.
struct Free {
  Free* next;
};
constinit Free* g_lists[kClasses] = {};

void* Pop(std::size_t c) {
  Free* f = g_lists[c];
  if (f != nullptr) g_lists[c] = f->next;
  return f;
}
void Push(std::size_t c, void* block) {
  Free* f = static_cast<Free*>(block);
  f->next = g_lists[c];
  g_lists[c] = f;
}
#endif
}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes > kMaxBlock) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  if (void* block = Pop(c)) {
    g_keptBytes -= ClassBytes(c);
    return block;
  }
  return ::operator new(ClassBytes(c));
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
  Push(c, block);
  g_keptBytes += size;
}

std::size_t KeptBytes() { return g_keptBytes; }

void Trim() {
  for (std::size_t c = 0; c < kClasses; ++c)
    while (void* block = Pop(c)) ::operator delete(block);
  g_keptBytes = 0;
}

}  // namespace engine::pool
