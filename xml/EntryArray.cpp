#include "xml/detail/EntryArray.h"

#include "xml/SimpleXml.h"

#include <cstring>
#include <new>

namespace korvane::xmldetail {

namespace {

// Room for bytes: a piece of arena where there is one and the room fits a piece, else a heap
// block (of arena's, if any). inArena tells which.
void* NewArray(TXmlArena* arena, std::size_t bytes, bool& inArena) {
  inArena = arena != nullptr && bytes <= TXmlArena::MaxPiece;
  return inArena ? arena->Allocate(bytes) : TXmlArena::AllocateBlock(arena, bytes);
}

}  // namespace

void TEntryArray::Release() noexcept {
  if (items_ == nullptr) return;
  if (inArena_ != 0)
    TXmlArena::Of(items_).Deallocate(items_, BytesReserved());
  else
    TXmlArena::FreeBlock(items_);
  items_ = nullptr;
}

void TEntryArray::Grow(TXmlArena* arena, std::uint32_t capacity) {
  if (capacity <= capacity_) return;
  const std::size_t newBytes = std::size_t{capacity} * sizeof(TSimpleXMLElem*);
  if (items_ != nullptr && inArena_ == 0) {
    // Both on the heap: let it move the block (or the pages) as it can.
    items_ = static_cast<TSimpleXMLElem**>(TXmlArena::ResizeBlock(items_, newBytes));
    capacity_ = capacity;
    return;
  }
  bool toArena = false;
  void* grown = NewArray(arena, newBytes, toArena);
  if (count_ != 0) std::memcpy(grown, items_, count_ * sizeof(TSimpleXMLElem*));
  Release();
  items_ = static_cast<TSimpleXMLElem**>(grown);
  capacity_ = capacity;
  inArena_ = toArena ? 1 : 0;
}

void TEntryArray::ShrinkToFit(TXmlArena* arena) noexcept {
  if (count_ == capacity_) return;
  const std::size_t newBytes = std::size_t{count_} * sizeof(TSimpleXMLElem*);
  if (count_ == 0) {
    Release();
    capacity_ = 0;
    return;
  }
  const bool staysOnHeap = inArena_ == 0 && (arena == nullptr || newBytes > TXmlArena::MaxPiece);
  bool toArena = false;
  void* shrunk;
  try {
    if (staysOnHeap) {
      items_ = static_cast<TSimpleXMLElem**>(TXmlArena::ResizeBlock(items_, newBytes));
      capacity_ = count_;
      return;
    }
    shrunk = NewArray(arena, newBytes, toArena);
  } catch (const std::bad_alloc&) {
    return;  // keeps the larger block
  }
  std::memcpy(shrunk, items_, newBytes);
  Release();
  items_ = static_cast<TSimpleXMLElem**>(shrunk);
  capacity_ = count_;
  inArena_ = toArena ? 1 : 0;
}

TEntryArray::~TEntryArray() {
  if (count_ != 0) {
    std::vector<TReleasing> pending;
    RemoveAllInto(pending);
  }
  Release();
}

std::unique_ptr<TSimpleXMLElem> TEntryArray::Extract(std::uint32_t position) noexcept {
  std::unique_ptr<TSimpleXMLElem> element(items_[position]);
  std::memmove(items_ + position, items_ + position + 1, (count_ - position - 1) * sizeof(TSimpleXMLElem*));
  --count_;
  // A piece of its arena outside that arena's tree, for now at least.
  if (TXmlArena* arena = element->Arena()) arena->MarkMixed();
  return element;
}

TEntryArray::TReleasing TEntryArray::Remove(std::uint32_t position) noexcept {
  TReleasing element(items_[position]);
  std::memmove(items_ + position, items_ + position + 1, (count_ - position - 1) * sizeof(TSimpleXMLElem*));
  --count_;
  return element;
}

void TEntryArray::RemoveAllInto(std::vector<TReleasing>& pending) {
  pending.reserve(pending.size() + count_);
  for (std::uint32_t i = count_; i-- > 0;) {
    pending.emplace_back(items_[i]);
    --count_;  // the slot is pending's now
  }
}

}  // namespace korvane::xmldetail
