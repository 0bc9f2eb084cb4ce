#pragma once
// Internal to the model: the slots of a child list. An array of element pointers, taken from the
// list's arena while it fits in an arena piece and beyond that from the heap, as a block of the
// arena's (see TXmlArena::AllocateBlock). It owns the array and the elements in its slots.
//
// Every element enters and leaves a tree through an array of these, and the array keeps the
// promise an arena's release without a walk rests on (see TXmlArena::Mixed): an element that comes
// from elsewhere than the list's arena marks that arena, one that leaves alive marks its own; an
// element made for the tree and one that is released mark nothing.

#include "platform/Export.h"
#include "xml/detail/Arena.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvane {
class TSimpleXMLElem;
}

namespace korvane::xmldetail {

class KORVANE_XML_EXPORT TEntryArray {
public:
  TEntryArray() = default;
  // Releases the elements still in the slots, then the array.
  ~TEntryArray();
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
  // Takes element into the next slot; the room must be reserved. home is the list's arena, or none.
  inline void Push(std::unique_ptr<TSimpleXMLElem>&& element, TXmlArena* home) noexcept;
  // Takes the element at position out of its slot to live on elsewhere.
  std::unique_ptr<TSimpleXMLElem> Extract(std::uint32_t position) noexcept;

  // An element taken out of its slot to be released, which it is when this goes: it cannot be
  // handed on (that is Extract's work).
  class TReleasing {
  public:
    explicit TReleasing(TSimpleXMLElem* element) noexcept : element_(element) {}
    TSimpleXMLElem* operator->() const noexcept { return element_.get(); }
    TSimpleXMLElem& operator*() const noexcept { return *element_; }

  private:
    std::unique_ptr<TSimpleXMLElem> element_;
  };
  // Takes the element at position out of its slot, to be released.
  TReleasing Remove(std::uint32_t position) noexcept;
  // Empties the slots (keeping the room) into pending, last first, to be released there: a tree
  // of any depth is released with a flat loop that takes each element's children the same way.
  void RemoveAllInto(std::vector<TReleasing>& pending);
private:
  void Grow(TXmlArena* arena, std::uint32_t capacity);
  // Gives the array back; the slots are empty or copied elsewhere.
  void Release() noexcept;
  // Marks home when element does not live there: the tree then holds a piece of elsewhere.
  static inline void NoteArrival(const TSimpleXMLElem& element, TXmlArena* home) noexcept;

  TSimpleXMLElem** items_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ : 31 = 0;
  std::uint32_t inArena_ : 1 = 0;  // the array is a piece of an arena
};

}  // namespace korvane::xmldetail
