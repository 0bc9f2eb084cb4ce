#pragma once
// A hash index from names to positions of an ordered list that keeps the names itself. Names are
// compared without regard to case (C locale); where several entries carry equal names, the index
// yields the highest position. The list tells the index of each change: an append keeps a valid
// index valid, any other change drops it, and the next search rebuilds it.

#include "platform/Export.h"
#include "platform/OpenTable.h"
#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvane {

KORVANE_PLATFORM_EXPORT std::uint32_t HashTextIgnoreCase(std::string_view text);

class KORVANE_PLATFORM_EXPORT TNameIndex {
public:
  bool Valid() const { return valid_; }
  // Whether the index is valid and no two entries of the list share a name: then an entry found
  // by any means is the only one of its name.
  bool Distinct() const { return valid_ && !duplicates_; }

  // Drops the index after a removal, a rename or a clear.
  void Invalidate() {
    valid_ = false;
    duplicates_ = false;
    table_.Clear();
  }

  // The entry at position (the list's new last entry) was added. nameAt(i) gives the name of
  // entry i.
  template <class NameAt>
  void Appended(std::size_t position, NameAt&& nameAt) {
    if (!valid_) return;
    const std::string_view name = nameAt(position);
    const auto entry = static_cast<std::uint32_t>(position + 1);
    LaterWins(entry, table_.Add(Slot{entry, HashTextIgnoreCase(name)}, SameName(name, nameAt)));
  }

  // The position of the last entry named name, or -1. Rebuilds a dropped index first.
  template <class NameAt>
  std::ptrdiff_t Find(std::string_view name, std::size_t count, NameAt&& nameAt) {
    if (!valid_) Rebuild(count, nameAt);
    const Slot& slot = table_.Find(HashTextIgnoreCase(name), SameName(name, nameAt));
    return static_cast<std::ptrdiff_t>(slot.position) - 1;  // a free slot gives -1
  }

  std::size_t MemoryUsed() const { return table_.MemoryUsed(); }

private:
  struct Slot {
    std::uint32_t position;  // entry position + 1; 0 marks a free slot
    std::uint32_t hash;
    bool Free() const { return position == 0; }
  };

  // Lists are mostly short (an element's attributes): their tables start small.
  using TTable = TOpenTable<Slot, 4>;

  template <class NameAt>
  static auto SameName(std::string_view name, NameAt& nameAt) {
    return [name, &nameAt](const Slot& slot) { return SameText(nameAt(slot.position - 1), name); };
  }

  // An index is dropped with its slots: the table is empty here.
  template <class NameAt>
  void Rebuild(std::size_t count, NameAt& nameAt) {
    valid_ = true;
    duplicates_ = false;
    table_.Reserve(count);
    // A large list's slots lie far apart in memory: each insert would wait for its slot in turn.
    // The names of a batch are hashed first and their slots fetched ahead, so that the waits
    // overlap.
    constexpr std::size_t kBatch = 16;
    std::string_view names[kBatch];
    std::uint32_t hashes[kBatch];
    TTable::TFill fill = table_.Fill();
    for (std::size_t start = 0; start < count; start += kBatch) {
      const std::size_t n = count - start < kBatch ? count - start : kBatch;
      for (std::size_t k = 0; k < n; ++k) {
        names[k] = nameAt(start + k);
        hashes[k] = HashTextIgnoreCase(names[k]);
        fill.Prefetch<true>(hashes[k]);
      }
      for (std::size_t k = 0; k < n; ++k) {
        const auto entry = static_cast<std::uint32_t>(start + k + 1);
        LaterWins(entry, fill.Add(Slot{entry, hashes[k]}, SameName(names[k], nameAt)));
      }
    }
  }

  // After an add of entry (a position + 1), the slot of an equal name the table had instead, if
  // any: the later entry takes it.
  void LaterWins(std::uint32_t entry, Slot* equal) {
    if (equal == nullptr) return;
    equal->position = entry;
    duplicates_ = true;
  }

  TTable table_;
  bool valid_ = false;
  bool duplicates_ = false;
};

}  // namespace korvane
