/*
 * Keeps names as packed records in one byte buffer and finds them through a hash table whose slots
 * hold offsets into it. Every search hashes the name first, then compares bytes through NameAt.
 * Slots and buffer change together, since an offset means nothing without its record.
 */
#include "tovu/NameTable.h"

#include <cstring>
#include <functional>

namespace korvane {

std::uint32_t TNameTable::Hash(std::string_view Name) {
  const std::size_t h = std::hash<std::string_view>{}(Name);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string_view TNameTable::NameAt(std::uint64_t offset) const {
  std::uint64_t size = 0;
  // Records follow each other without padding, so a size may be unaligned: after "abc" (8 + 3
  // bytes) the next one starts at 11.
  std::memcpy(&size, texts_.data() + offset, sizeof size);
  return std::string_view(texts_.data() + offset + sizeof size, size);
}

auto TNameTable::SameName(std::string_view Name) const {
  return [this, Name](const Slot& slot) { return NameAt(slot.offset) == Name; };
}

std::int32_t TNameTable::Find(std::string_view Name) const {
  if (!table_.HasSlots()) return -1;
  return table_.Find(Hash(Name), SameName(Name)).index;  // a free slot's is -1
}

void TNameTable::Add(std::string_view Name, std::int32_t Index) {
  const Slot fresh{texts_.size(), Hash(Name), Index};
  // A duplicate leaves before its bytes are appended.
  if (table_.Add(fresh, SameName(Name)) != nullptr) return;  // the first index stays
  const std::uint64_t size = Name.size();
  const auto* sizeBytes = reinterpret_cast<const char*>(&size);
  texts_.insert(texts_.end(), sizeBytes, sizeBytes + sizeof size);
  texts_.insert(texts_.end(), Name.begin(), Name.end());
}

void TNameTable::Prefetch(std::string_view Name) const {
  // Entries are read before any name is taken in, and after a clear: no slots to fetch then.
  if (table_.HasSlots()) table_.Prefetch(Hash(Name));
}

void TNameTable::Clear() {
  table_.Clear();
  texts_.clear();
}

void TNameTable::Reserve(std::size_t Count) { table_.Reserve(Count); }

}  // namespace korvane
