#include "platform/PageMemory.h"

#include <malloc.h>

namespace korvane {

void* AllocateAligned(std::size_t Bytes, std::size_t Alignment) { return ::_aligned_malloc(Bytes, Alignment); }

void FreeAligned(void* Memory) noexcept { ::_aligned_free(Memory); }

// Large pages on Windows need a privilege that ordinary users lack and memory of their own kind;
// the ordinary heap serves.
void AdviseHugePages(void*, std::size_t) noexcept {}

}  // namespace korvane
