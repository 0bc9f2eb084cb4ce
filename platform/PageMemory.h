#pragma once
// Large blocks of memory for the document's arena and the writer's buffers.

#include <cstddef>

namespace korvane {

// Bytes of memory aligned to Alignment (a power of two, a multiple of the pointer size);
// nullptr when there is no such memory. Release it with FreeAligned, never with free.
void* AllocateAligned(std::size_t Bytes, std::size_t Alignment);
void FreeAligned(void* Memory) noexcept;

// Fresh memory costs more to touch for the first time than writing into it does; backed by huge
// pages it is touched several times faster. Asks for them on the whole 2 MiB pages inside the
// block. Only a hint: where the system has none, or declines, nothing changes.
void AdviseHugePages(void* Data, std::size_t Bytes) noexcept;

}  // namespace korvane
