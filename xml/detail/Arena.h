#pragma once
// The memory of one document's tree. Elements, their child lists and their texts are small and
// numerous: one heap block each costs a header per block and scatters the tree over the heap.
// The arena instead takes slabs of whole chunks from the heap (the larger slabs backed by huge
// pages where the system offers them) and carves them into pieces of multiples of 8 bytes, at
// most MaxPiece. A freed piece goes on a free list for its size and is handed out again.
//
// What the pieces hold on the heap (texts and slot arrays too large for a piece, the extras of
// an element) is linked into the arena's rings, so that a tree can go at once with everything it
// holds, without a walk over its elements.
//
// Lifetime: the document holds its arena and abandons it when it goes. Pieces may outlive the
// document (an element moved into another document's tree stays where it was made), so the
// arena counts the pieces in use and releases its slabs when the last one is returned after the
// document has gone. An arena is not synchronised: a document and the elements made for it are
// used by one thread at a time.

#include "platform/Export.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ARENA_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ARENA_POISONS 1
#endif
#endif
#ifndef KORVANE_ARENA_POISONS
#define KORVANE_ARENA_POISONS 0
#endif

namespace korvane::xmldetail {

class KORVANE_XML_EXPORT TXmlArena {
public:
  // Pieces never straddle a chunk; each chunk starts with a header naming its arena.
  static constexpr std::size_t ChunkSize = 64 * 1024;
  static constexpr std::size_t MaxPiece = 512;

  // The creator's hold on an arena: letting go abandons it, and the arena goes as soon as no
  // piece is in use.
  struct Abandoner {
    void operator()(TXmlArena* arena) const noexcept { arena->Abandon(); }
  };
  using Handle = std::unique_ptr<TXmlArena, Abandoner>;

  static Handle Create() { return Handle(new TXmlArena()); }

  // The arena that handed out piece.
  static TXmlArena& Of(const void* piece) {
    auto chunk = reinterpret_cast<std::uintptr_t>(piece) & ~(std::uintptr_t{ChunkSize} - 1);
    return *reinterpret_cast<const ChunkHeader*>(chunk)->arena;
  }

  // A place in one of the arena's rings of what its pieces hold on the heap; alone (linked to
  // itself) when it is in none. Unlinking needs no arena.
  class Link {
  public:
    Link() noexcept : prev_(this), next_(this) {}
    ~Link() { Unlink(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Alone() const noexcept { return next_ == this; }
    void Unlink() noexcept {
      prev_->next_ = next_;
      next_->prev_ = prev_;
      prev_ = next_ = this;
    }

  private:
    friend class TXmlArena;
    void LinkAfter(Link& anchor) noexcept {
      prev_ = &anchor;
      next_ = anchor.next_;
      anchor.next_->prev_ = this;
      anchor.next_ = this;
    }
    Link* prev_;
    Link* next_;
  };

  // bytes: 1 to MaxPiece. The piece is aligned to 8 bytes.
  inline void* Allocate(std::size_t bytes);
  // bytes: as given to Allocate.
  void Deallocate(void* piece, std::size_t bytes);

  // Memory from arena when one is given and the size fits a piece, else from the heap (a block,
  // as below, when an arena is given); give it back with Free, with the same arena and size.
  static void* AllocateFrom(TXmlArena* arena, std::size_t bytes) {
    return arena != nullptr && bytes <= MaxPiece ? arena->Allocate(bytes) : AllocateOutside(arena, bytes);
  }
  static void Free(TXmlArena* arena, void* memory, std::size_t bytes);

  // Heap blocks of any size on behalf of arena's pieces, in arena's ring of blocks (with no
  // arena: in none). A block keeps its place in the ring when it is resized. Raise
  // std::bad_alloc; a failed resize leaves the block as it was.
  static void* AllocateBlock(TXmlArena* arena, std::size_t bytes);
  static void* ResizeBlock(void* block, std::size_t bytes);
  static void FreeBlock(void* block) noexcept;

  // Objects on the heap on behalf of the arena's pieces (an element's extras) join the ring of
  // objects through their Link; they leave it when their Link goes. TakeObject unlinks one and
  // returns it, or none when the ring is empty.
  void AdoptObject(Link& link) noexcept { link.LinkAfter(objects_); }
  Link* TakeObject() noexcept {
    if (objects_.Alone()) return nullptr;
    Link* link = objects_.next_;
    link->Unlink();
    return link;
  }

  // Whether some piece may be outside the tree of the arena's document, or the tree may hold
  // an element made elsewhere or of a kind of its own. Until an element is made for a caller to
  // keep, or moved between lists, the tree holds every piece the arena has handed out; once it
  // may not, that stays so. Marked where that happens and nowhere else: by the slots of a child
  // list (TEntryArray) for an element that joins the tree from elsewhere or leaves it alive, and
  // by TSimpleXMLElem::Make for an element made for a caller to keep.
  bool Mixed() const { return mixed_; }
  void MarkMixed() { mixed_ = true; }

  std::size_t PiecesInUse() const { return live_; }
  // The bytes of the pieces in use (each rounded up to a multiple of 8).
  std::size_t BytesInUse() const { return bytesInUse_; }
  std::size_t SlabBytes() const { return slabBytes_; }
  // Takes every piece in use back at once, as if each had been given back, and frees every heap
  // block: for a caller that knows nothing will touch any of them again, and that has released
  // the objects of the ring. Freed pieces are not handed out again.
  void ForgetPieces() noexcept;
  // The bytes of released slabs kept for the next arenas, all arenas together (at most 64 MiB),
  // and their return to the heap.
  static std::size_t CachedSlabBytes();
  static void ReleaseCachedSlabs() noexcept;

  TXmlArena(const TXmlArena&) = delete;
  TXmlArena& operator=(const TXmlArena&) = delete;

private:
  struct ChunkHeader {
    TXmlArena* arena;
    std::size_t reserved;
  };
  struct FreePiece {
    FreePiece* next;
  };
  // In front of each heap block.
  struct alignas(16) BlockHeader {
    Link link;
  };
  static BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

  // Under AddressSanitizer every piece is poisoned while it is not handed out, so that a use
  // after release or past the end of a piece is reported as with heap blocks; that work is done
  // out of line.
  static constexpr bool kPoisons = KORVANE_ARENA_POISONS != 0;

  friend struct std::default_delete<TXmlArena>;
  TXmlArena() = default;
  ~TXmlArena();
  void Abandon() noexcept;
  // Goes when the document has let go and the last piece has come back.
  void ReleaseIfDone() noexcept;
  void* AllocateSlow(std::size_t bytes);
  // AllocateFrom beyond the arena's pieces.
  static void* AllocateOutside(TXmlArena* arena, std::size_t bytes);
  void StartChunk();

  std::array<FreePiece*, MaxPiece / 8> free_{};
  char* cur_ = nullptr;  // the unused rest of the current chunk
  char* end_ = nullptr;
  char* nextChunk_ = nullptr;  // further unused chunks of the newest slab
  char* slabEnd_ = nullptr;
  std::vector<void*> slabs_;
  std::size_t nextSlabChunks_ = 1;
  std::size_t slabBytes_ = 0;
  std::size_t live_ = 0;
  std::size_t bytesInUse_ = 0;
  Link blocks_;
  Link objects_;
  bool abandoned_ = false;
  bool mixed_ = false;
};

inline void* TXmlArena::Allocate(std::size_t bytes) {
  std::size_t size = (bytes + 7) & ~std::size_t{7};
  FreePiece*& head = free_[size / 8 - 1];
  if (head != nullptr && !kPoisons) {
    FreePiece* piece = head;
    head = piece->next;
    ++live_;
    bytesInUse_ += size;
    return piece;
  }
  if (static_cast<std::size_t>(end_ - cur_) >= size && !kPoisons) {
    void* piece = cur_;
    cur_ += size;
    ++live_;
    bytesInUse_ += size;
    return piece;
  }
  return AllocateSlow(size);
}

}  // namespace korvane::xmldetail
