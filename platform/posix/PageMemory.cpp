/*
 * Hands out aligned heap blocks that are returned through free, and hints to the kernel that huge
 * pages should back a range; a refused hint is ignored.
 */
#include "platform/PageMemory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace korvane {

void* AllocateAligned(std::size_t Bytes, std::size_t Alignment) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (Bytes + Alignment - 1) & ~(Alignment - 1);
  return std::aligned_alloc(Alignment, rounded);
}

void FreeAligned(void* Memory) noexcept { std::free(Memory); }

void AdviseHugePages(void* Data, std::size_t Bytes) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = kHugePageBytes;
  if (Bytes < kHuge) return;
  // Start rounds up and end rounds down, so only whole huge pages inside the range are advised.
  const auto begin = (reinterpret_cast<std::uintptr_t>(Data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(Data) + Bytes) & ~(kHuge - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)Data;
  (void)Bytes;
#endif
}

}  // namespace korvane
