#pragma once
// The slots of an open-addressing hash table: linear probing over a power-of-two number of slots,
// kept at most half full so that a search for an absent key ends soon.
//
// The table knows neither keys nor hashing: the user hashes a key itself (so that it can hash a
// batch ahead of its searches) and hands in the hash with a test that tells whether a slot holds
// that key. A slot compact enough for many to share a cache line usually holds only a reference
// to its key (a position, an offset) and finds the key's bytes elsewhere, in what the test reads.
//
// Slot must be a literal type with
//   - a member `std::uint32_t hash`, the hash of the key it holds;
//   - `bool Free() const`, whether it holds none;
//   and a value-initialised Slot{} must be free.
// MinSlots (a power of two) is the fewest slots a table with any slots has.

#include "platform/Inline.h"
#include "platform/PageMemory.h"
#include "platform/Prefetch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

template <class Slot, std::size_t MinSlots = 16>
class TOpenTable {
  static_assert(MinSlots > 0 && (MinSlots & (MinSlots - 1)) == 0, "the slot count stays a power of two");

public:
  // The number of keys held.
  std::size_t Count() const { return used_; }
  // Whether there are slots (none before the first Add or Reserve, and after a Clear): where
  // there are none, a search or a prefetch need not hash its key.
  bool HasSlots() const { return !slots_.empty(); }

  // The slot holding the key with hash for which Same(slot) holds (asked only of slots with that
  // hash), or a free slot when there is none.
  template <class Same>
  const Slot& Find(std::uint32_t hash, Same&& same) const {
    if (slots_.empty()) return kNone;
    return SlotFor(slots_.data(), slots_.size() - 1, hash, same);
  }

  // Puts Fresh in unless a slot holds its key already (Same as for Find, with Fresh.hash); returns
  // that slot for the caller to keep or change, or nullptr when Fresh went in. Fresh must not be
  // free. Makes room first, which moves the slots: a slot returned before is invalid.
  template <class Same>
  Slot* Add(const Slot& Fresh, Same&& same) {
    if ((used_ + 1) * 2 > slots_.size()) Reserve(used_ + 1);
    return Put(slots_.data(), slots_.size() - 1, used_, Fresh, same);
  }

  // Adds into the room Reserve has made, as when a table is filled from a list of known length.
  // Where the slots lie is read once, not at every add and prefetch: a caller that hashes between
  // them (an opaque call) would otherwise have the table read it again each time.
  class TFill {
  public:
    // As the table's Prefetch.
    template <bool ForWrite = false>
    void Prefetch(std::uint32_t hash) const {
      korvane::Prefetch<ForWrite>(slots_ + (hash & mask_));
    }
    // As the table's Add, with the room there.
    template <class Same>
    Slot* Add(const Slot& Fresh, Same&& same) {
      return Put(slots_, mask_, used_, Fresh, same);
    }

  private:
    friend class TOpenTable;
    explicit TFill(TOpenTable& table)
        : slots_(table.slots_.data()), mask_(table.slots_.size() - 1), used_(table.used_) {}

    Slot* slots_;
    std::size_t mask_;
    std::size_t& used_;
  };

  // Valid while no slot moves: until an Add, Reserve or Clear of the table itself. The table must
  // have slots, and room for what the fill adds.
  TFill Fill() { return TFill(*this); }

  // Makes room for Count keys in all, so that adding them moves no slot.
  void Reserve(std::size_t Count) {
    std::size_t slotCount = MinSlots;
    while (slotCount < Count * 2) slotCount *= 2;
    if (slotCount > slots_.size()) Rehash(slotCount);
  }

  // Drops every key and gives the slots' memory back.
  void Clear() {
    used_ = 0;
    slots_.clear();
    slots_.shrink_to_fit();
  }

  // Starts fetching the slot where a search for hash begins, for a Find or Add soon after: in a
  // large table that slot is far from anything touched lately. Changes nothing.
  template <bool ForWrite = false>
  void Prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) korvane::Prefetch<ForWrite>(&slots_[hash & (slots_.size() - 1)]);
  }

  std::size_t MemoryUsed() const { return slots_.capacity() * sizeof(Slot); }

private:
  using TSlots = std::vector<Slot, TPageAllocator<Slot>>;

  static constexpr Slot kNone{};

  // The slot holding the key, or the free slot where it belongs. There must be a free slot.
  template <class SlotType, class Same>
  static SlotType& SlotFor(SlotType* slots, std::size_t mask, std::uint32_t hash, Same& same) {
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      SlotType& slot = slots[i];
      if (slot.Free() || (slot.hash == hash && same(slot))) return slot;
    }
  }

  template <class Same>
  static Slot* Put(Slot* slots, std::size_t mask, std::size_t& used, const Slot& Fresh, Same& same) {
    Slot& slot = SlotFor(slots, mask, Fresh.hash, same);
    if (!slot.Free()) return &slot;
    slot = Fresh;
    ++used;
    return nullptr;
  }

  KORVANE_NOINLINE void Rehash(std::size_t slotCount) {
    TSlots old(slotCount, Slot{});
    old.swap(slots_);
    const std::size_t mask = slotCount - 1;
    // The keys moved are distinct: each goes to the first free slot from its hash, with no test.
    for (const Slot& slot : old) {
      if (slot.Free()) continue;
      std::size_t i = slot.hash & mask;
      while (!slots_[i].Free()) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  TSlots slots_;
  std::size_t used_ = 0;
};

}  // namespace korvane
