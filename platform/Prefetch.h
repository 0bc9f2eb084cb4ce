#pragma once
// A hint to fetch memory that will be used soon, so that a wait for it overlaps other work.

namespace korvane {

// Starts loading the cache line at Address, for writing (ForWrite) or reading; changes nothing
// that a program can observe. Where the compiler has no such hint, it does nothing.
template <bool ForWrite = false>
inline void Prefetch(const void* Address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(Address, ForWrite ? 1 : 0);
#else
  (void)Address;
#endif
}

}  // namespace korvane
