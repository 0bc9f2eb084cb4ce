#pragma once
// Internal to the model: the slots of a child list. An array of element pointers, taken from the
// list's arena while it fits in an arena piece and beyond that from the heap, as a block of the
// arena's (see TXmlArena::AllocateBlock). It owns the array, not the elements the slots point to.

#include "xml/detail/Arena.h"

#include <cstdint>

namespace korvane {
class TSimpleXMLElem;
}

namespace korvane::xmldetail {

class TEntryArray {
public:
  TEntryArray() = default;
  ~TEntryArray() { Release(); }
  TEntryArray(const TEntryArray&) = delete;
  TEntryArray& operator=(const TEntryArray&) = delete;

  TSimpleXMLElem* operator[](std::uint32_t index) const { return items_[index]; }
  TSimpleXMLElem* const* begin() const { return items_; }
  TSimpleXMLElem* const* end() const { return items_ + count_; }
  std::uint32_t Count() const { return count_; }
  std::uint32_t Capacity() const { return capacity_; }
  std::size_t BytesReserved() const { return std::size_t{capacity_} * sizeof(TSimpleXMLElem*); }
  // Whether there is an array, and whether it is a piece of an arena.
  bool HasArray() const { return items_ != nullptr; }
  bool InArena() const { return inArena_ != 0; }

  // Room for capacity slots (arena: the list's, or none). Raises std::bad_alloc.
  void Reserve(TXmlArena* arena, std::uint32_t capacity) {
    const std::size_t bytes = std::size_t{capacity} * sizeof(TSimpleXMLElem*);
    if (capacity_ == 0 && arena != nullptr && capacity != 0 && bytes <= TXmlArena::MaxPiece) {
      // The first array of a list in an arena: most lists have only this one.
      items_ = static_cast<TSimpleXMLElem**>(arena->Allocate(bytes));
      capacity_ = capacity;
      inArena_ = 1;
      return;
    }
    Grow(arena, capacity);
  }
  // Gives back the room past the last slot; keeps it when the heap has none to spare.
  void ShrinkToFit(TXmlArena* arena) noexcept;
  // Takes element into the next slot; the room must be reserved.
  void Push(TSimpleXMLElem* element) { items_[count_++] = element; }
  // The first of count new slots past the last, for the caller to fill; the room must be reserved.
  TSimpleXMLElem** Extend(std::uint32_t count) {
    TSimpleXMLElem** first = items_ + count_;
    count_ += count;
    return first;
  }
  void Erase(std::uint32_t position);
  // Empties the slots (the elements are the caller's to release) and keeps the room.
  void Forget() { count_ = 0; }
  // Gives the array back, and with it every slot.
  void Release() noexcept;

private:
  void Grow(TXmlArena* arena, std::uint32_t capacity);

  TSimpleXMLElem** items_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ : 31 = 0;
  std::uint32_t inArena_ : 1 = 0;  // the array is a piece of an arena
};

}  // namespace korvane::xmldetail
