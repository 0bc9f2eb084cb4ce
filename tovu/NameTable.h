#pragma once
// The names of a filter list, each with the lowest index that bears it: an open-addressing table
// whose slots hold the hash, the index and where the name's bytes are, so that a search touches
// one slot and, only when the hashes agree, the name's bytes. Names compare with case.

#include "platform/OpenTable.h"
#include "platform/PageMemory.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

class TNameTable {
public:
  // The index recorded for Name, or -1.
  std::int32_t Find(std::string_view Name) const;
  // Records Index (not negative) for Name unless Name is there already (the first index stays).
  void Add(std::string_view Name, std::int32_t Index);
  void Clear();
  // Makes room for Count names in all, so that adding them moves no slot.
  void Reserve(std::size_t Count);
  // Starts fetching the slot where Name would be, for a Find or Add of it soon after: in a large
  // table that slot is far from anything touched lately. Changes nothing.
  void Prefetch(std::string_view Name) const;

private:
  struct Slot {
    std::uint64_t offset;  // of the name's record in texts_: its size (8 bytes), then its bytes
    std::uint32_t hash;
    std::int32_t index = -1;  // -1 marks a free slot
    bool Free() const { return index < 0; }
  };

  static std::uint32_t Hash(std::string_view Name);
  std::string_view NameAt(std::uint64_t offset) const;
  // Whether a slot holds Name, for the table's searches.
  auto SameName(std::string_view Name) const;

  TOpenTable<Slot> table_;
  std::vector<char, TPageAllocator<char>> texts_;  // the names' records, one after another
};

}  // namespace korvane
