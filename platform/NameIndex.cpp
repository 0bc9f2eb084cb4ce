#include "platform/NameIndex.h"

namespace korvane {

std::uint32_t HashTextIgnoreCase(std::string_view text) {
  std::uint32_t hash = 2166136261U;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(UpCase(c));
    hash *= 16777619U;
  }
  // FNV leaves the low bits, which pick the slot, poorly mixed: finish with an avalanche.
  hash ^= hash >> 16;
  hash *= 0x7FEB352DU;
  hash ^= hash >> 15;
  hash *= 0x846CA68BU;
  hash ^= hash >> 16;
  return hash;
}

void TNameIndex::Reserve(std::size_t count) {
  std::size_t capacity = 4;
  while (capacity < count * 2) capacity *= 2;
  if (capacity <= slots_.size()) return;
  std::vector<Slot, TPageAllocator<Slot>> old;
  old.swap(slots_);
  slots_.assign(capacity, Slot{0, 0});
  std::size_t mask = capacity - 1;
  // Names in the table are distinct, so moving them needs no comparison.
  for (const Slot& slot : old) {
    if (slot.position == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].position != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace korvane
