#pragma once
// The process-wide count behind XmlTreeChangeCount(): every change to the shape of an element
// tree adds one.

#include <atomic>
#include <cstdint>

namespace korvane::xmldetail {

extern std::atomic<std::uint64_t> changes;

inline void NoteChange() noexcept { changes.fetch_add(1, std::memory_order_relaxed); }

}  // namespace korvane::xmldetail
