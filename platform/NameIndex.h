#pragma once
// A hash index from names to positions of an ordered list that keeps the names itself. Names are
// compared without regard to case (C locale); where several entries carry equal names, the index
// yields the highest position. The list tells the index of each change: an append keeps a valid
// index valid, any other change drops it, and the next search rebuilds it.

#include "platform/PageMemory.h"
#include "platform/Prefetch.h"
#include "platform/Text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

std::uint32_t HashTextIgnoreCase(std::string_view text);

class TNameIndex {
public:
  bool Valid() const { return valid_; }
  // Whether the index is valid and no two entries of the list share a name: then an entry found
  // by any means is the only one of its name.
  bool Distinct() const { return valid_ && !duplicates_; }

  // Drops the index after a removal, a rename or a clear.
  void Invalidate() {
    valid_ = false;
    duplicates_ = false;
    used_ = 0;
    slots_.clear();
    slots_.shrink_to_fit();
  }

  // The entry at position (the list's new last entry) was added. nameAt(i) gives the name of
  // entry i.
  template <class NameAt>
  void Appended(std::size_t position, NameAt&& nameAt) {
    if (valid_) Insert(position, nameAt(position), nameAt);
  }

  // The position of the last entry named name, or -1. Rebuilds a dropped index first.
  template <class NameAt>
  std::ptrdiff_t Find(std::string_view name, std::size_t count, NameAt&& nameAt) {
    if (!valid_) Rebuild(count, nameAt);
    if (slots_.empty()) return -1;
    std::uint32_t hash = HashTextIgnoreCase(name);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position == 0) return -1;
      if (slot.hash == hash && SameText(nameAt(slot.position - 1), name)) return slot.position - 1;
    }
  }

  std::size_t MemoryUsed() const { return slots_.capacity() * sizeof(Slot); }

private:
  struct Slot {
    std::uint32_t position;  // entry position + 1; 0 marks a free slot
    std::uint32_t hash;
  };

  template <class NameAt>
  void Rebuild(std::size_t count, NameAt& nameAt) {
    slots_.clear();
    used_ = 0;
    valid_ = true;
    duplicates_ = false;
    Reserve(count);
    // A large list's slots lie far apart in memory: each insert would wait for its slot in turn.
    // The names of a batch are hashed first and their slots fetched ahead, so that the waits
    // overlap.
    constexpr std::size_t kBatch = 16;
    std::string_view names[kBatch];
    std::uint32_t hashes[kBatch];
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t start = 0; start < count; start += kBatch) {
      const std::size_t n = count - start < kBatch ? count - start : kBatch;
      for (std::size_t k = 0; k < n; ++k) {
        names[k] = nameAt(start + k);
        hashes[k] = HashTextIgnoreCase(names[k]);
        Prefetch<true>(&slots_[hashes[k] & mask]);
      }
      for (std::size_t k = 0; k < n; ++k) InsertHashed(start + k, names[k], hashes[k], nameAt);
    }
  }

  template <class NameAt>
  void Insert(std::size_t position, std::string_view name, NameAt& nameAt) {
    if ((used_ + 1) * 2 > slots_.size()) Reserve(used_ + 1);
    InsertHashed(position, name, HashTextIgnoreCase(name), nameAt);
  }

  // The room must be there.
  template <class NameAt>
  void InsertHashed(std::size_t position, std::string_view name, std::uint32_t hash, NameAt& nameAt) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.position == 0) {
        slot = Slot{static_cast<std::uint32_t>(position + 1), hash};
        ++used_;
        return;
      }
      if (slot.hash == hash && SameText(nameAt(slot.position - 1), name)) {
        slot.position = static_cast<std::uint32_t>(position + 1);  // the later entry wins
        duplicates_ = true;
        return;
      }
    }
  }

  // Makes room for count distinct names at a load of at most one half.
  void Reserve(std::size_t count);

  std::vector<Slot, TPageAllocator<Slot>> slots_;
  std::size_t used_ = 0;
  bool valid_ = false;
  bool duplicates_ = false;
};

}  // namespace korvane
