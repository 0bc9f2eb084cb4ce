#include "tovu/NameTable.h"

#include "platform/Prefetch.h"

#include <cstring>
#include <functional>

namespace korvane {

std::uint32_t TNameTable::Hash(std::string_view Name) {
  const std::size_t h = std::hash<std::string_view>{}(Name);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string_view TNameTable::NameAt(std::uint64_t offset) const {
  std::uint64_t size = 0;
  std::memcpy(&size, texts_.data() + offset, sizeof size);
  return std::string_view(texts_.data() + offset + sizeof size, size);
}

std::size_t TNameTable::SlotFor(std::string_view Name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index < 0) return i;
    if (slot.hash == hash && NameAt(slot.offset) == Name) return i;
  }
}

std::int32_t TNameTable::Find(std::string_view Name) const {
  if (slots_.empty()) return -1;
  return slots_[SlotFor(Name, Hash(Name))].index;
}

void TNameTable::Add(std::string_view Name, std::int32_t Index) {
  // At most half full, so that a search for an absent name ends soon.
  if ((used_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
  const std::uint32_t hash = Hash(Name);
  Slot& slot = slots_[SlotFor(Name, hash)];
  if (slot.index >= 0) return;
  slot = Slot{texts_.size(), hash, Index};
  const std::uint64_t size = Name.size();
  const auto* sizeBytes = reinterpret_cast<const char*>(&size);
  texts_.insert(texts_.end(), sizeBytes, sizeBytes + sizeof size);
  texts_.insert(texts_.end(), Name.begin(), Name.end());
  ++used_;
}

void TNameTable::Prefetch(std::string_view Name) const {
  if (!slots_.empty()) korvane::Prefetch(&slots_[Hash(Name) & (slots_.size() - 1)]);
}

void TNameTable::Clear() {
  slots_.clear();
  texts_.clear();
  used_ = 0;
}

void TNameTable::Reserve(std::size_t Count) {
  std::size_t slotCount = 16;
  while (slotCount < Count * 2) slotCount *= 2;
  if (slotCount > slots_.size()) Rehash(slotCount);
}

void TNameTable::Rehash(std::size_t slotCount) {
  std::vector<Slot, TPageAllocator<Slot>> old(slotCount, Slot{0, 0, -1});
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  // The names moved are distinct: each goes to the first free slot from its hash.
  for (const Slot& slot : old) {
    if (slot.index < 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].index >= 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace korvane
