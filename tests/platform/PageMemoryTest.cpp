// Large blocks: the container allocator places big blocks on huge-page boundaries and keeps what
// is stored in them across growth.
#include "platform/PageMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace korvane {
namespace {

TEST(PageAllocator, BlocksOfAHugePageOrMoreStartOnItsBoundary) {
  struct Case {
    std::size_t elements;
    bool onBoundary;
  };
  // 8-byte elements: 1, a block just under a huge page, exactly one, and several.
  const Case cases[] = {{1, false}, {kHugePageBytes / 8 - 1, false}, {kHugePageBytes / 8, true}, {1000000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    TPageAllocator<std::uint64_t> allocator;
    std::uint64_t* block = allocator.allocate(c.elements);
    ASSERT_NE(block, nullptr);
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(address % alignof(std::uint64_t), 0U);
    if (c.onBoundary) {
      EXPECT_EQ(address % kHugePageBytes, 0U);
    }
    block[0] = 1;
    block[c.elements - 1] = 2;  // the whole block is there to use
    allocator.deallocate(block, c.elements);
  }
}

TEST(PageAllocator, VectorKeepsItsContentsWhileGrowingPastAHugePage) {
  std::vector<std::uint32_t, TPageAllocator<std::uint32_t>> values;
  const std::uint32_t count = 3 * kHugePageBytes / sizeof(std::uint32_t);
  for (std::uint32_t i = 0; i < count; ++i) values.push_back(i * 2654435761U);
  for (std::uint32_t i = 0; i < count; i += 4099) ASSERT_EQ(values[i], i * 2654435761U) << i;
  EXPECT_EQ(values.back(), (count - 1) * 2654435761U);
}

TEST(PageAllocator, ImpossibleSizeRaises) {
  TPageAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(static_cast<std::size_t>(-1) / 4), std::bad_array_new_length);
}

}  // namespace
}  // namespace korvane
