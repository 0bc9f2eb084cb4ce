#pragma once
// Large blocks of memory for the document's arena and the writer's buffers.

#include "platform/Export.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace korvane {

// Bytes of memory aligned to Alignment (a power of two, a multiple of the pointer size);
// nullptr when there is no such memory. Release it with FreeAligned, never with free.
KORVANE_PLATFORM_EXPORT void* AllocateAligned(std::size_t Bytes, std::size_t Alignment);
KORVANE_PLATFORM_EXPORT void FreeAligned(void* Memory) noexcept;

// Fresh memory costs more to touch for the first time than writing into it does; backed by huge
// pages it is touched several times faster. Asks for them on the whole 2 MiB pages inside the
// block. Only a hint: where the system has none, or declines, nothing changes.
KORVANE_PLATFORM_EXPORT void AdviseHugePages(void* Data, std::size_t Bytes) noexcept;

// The size of a huge page where the system has them: blocks of at least this size are placed on
// such a boundary by the allocator below.
inline constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

// An allocator for containers that grow large (hash tables, text stores): a block of
// kHugePageBytes or more starts on a huge-page boundary and asks for huge pages, so that filling
// it faults pages in a few hundred times less often; smaller blocks are ordinary.
template <class T>
struct TPageAllocator {
  using value_type = T;

  TPageAllocator() = default;
  template <class U>
  TPageAllocator(const TPageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = std::max<std::size_t>(n * sizeof(T), 1);
    const bool huge = bytes >= kHugePageBytes;
    void* memory = AllocateAligned(bytes, huge ? kHugePageBytes : std::max(alignof(T), alignof(void*)));
    if (memory == nullptr) throw std::bad_alloc();
    if (huge) AdviseHugePages(memory, bytes);
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) noexcept { FreeAligned(memory); }

  template <class U>
  bool operator==(const TPageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace korvane
