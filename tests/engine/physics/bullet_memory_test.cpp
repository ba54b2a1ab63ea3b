// Bullet's own blocks: every block Bullet asks for is aligned as asked, apart from every other
// live block, and keeps what was written into it while blocks around it come and go.

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/bullet_memory.h"

namespace {

struct Block {
  unsigned char* p = nullptr;
  size_t size = 0;
  int alignment = 16;
  unsigned char fill = 0;
};

void Take(Block& b) {
  b.p = static_cast<unsigned char*>(btAlignedAlloc(b.size, b.alignment));
  ASSERT_NE(b.p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % static_cast<uintptr_t>(b.alignment), 0u) << b.size;
  std::memset(b.p, b.fill, b.size);
}

void ExpectIntact(const std::vector<Block>& blocks) {
  for (const Block& b : blocks) {
    if (b.p == nullptr) continue;
    size_t wrong = 0;
    for (size_t i = 0; i < b.size; ++i) wrong += b.p[i] != b.fill ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "a block of " << b.size << " bytes was written over";
  }
}

TEST(BulletMemory, BlocksAreAlignedApartAndReused) {
  engine::detail::UseBulletHeap();
  // Sizes across the small classes, the edge to the general heap and beyond; Bullet's usual
  // alignment and a wider one.
  const size_t sizes[] = {1, 15, 16, 17, 100, 500, 1000, 2000, 2016, 2032, 2033, 2048, 5000, 70000};
  std::vector<Block> blocks;
  unsigned char fill = 1;
  for (int round = 0; round < 20; ++round)
    for (size_t size : sizes)
      for (int alignment : {16, 64}) blocks.push_back({nullptr, size, alignment, fill++});
  for (Block& b : blocks) Take(b);
  ExpectIntact(blocks);
  // Every other block goes; new ones (other fills) take their places.
  for (size_t i = 0; i < blocks.size(); i += 2) {
    btAlignedFree(blocks[i].p);
    blocks[i].p = nullptr;
  }
  for (size_t i = 0; i < blocks.size(); i += 2) {
    blocks[i].fill = static_cast<unsigned char>(blocks[i].fill + 128);
    Take(blocks[i]);
  }
  ExpectIntact(blocks);
  for (Block& b : blocks) btAlignedFree(b.p);
}

}  // namespace
