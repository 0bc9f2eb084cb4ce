// Slabs, chunks and pieces of a document's arena.
#include "xml/detail/Arena.h"

#include "platform/PageMemory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#if KORVANE_ARENA_POISONS
#include <sanitizer/asan_interface.h>
#define KORVANE_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define KORVANE_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define KORVANE_POISON(address, size) ((void)(address), (void)(size))
#define KORVANE_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace korvane::xmldetail {
namespace {

// Slabs grow from one chunk to this many, so that a small document takes little and a large one
// asks the heap rarely.
constexpr std::size_t kMaxSlabChunks = 64;  // 4 MiB

// Slabs of released arenas, kept for the next documents up to a bound, so that loading one
// document after another reuses memory instead of faulting fresh pages in each time.
class TSlabCache {
public:
  static constexpr std::size_t kMaxBytes = 64 * 1024 * 1024;

  void* Take(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = slabs_.size(); i-- > 0;) {
      if (slabs_[i].second != bytes) continue;
      void* slab = slabs_[i].first;
      slabs_[i] = slabs_.back();
      slabs_.pop_back();
      cachedBytes_ -= bytes;
      return slab;
    }
    return nullptr;
  }

  void Give(void* slab, std::size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (cachedBytes_ + bytes <= kMaxBytes && slabs_.size() < slabs_.capacity()) {
        slabs_.emplace_back(slab, bytes);
        cachedBytes_ += bytes;
        return;
      }
    }
    FreeAligned(slab);
  }

  void ReleaseAll() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [slab, bytes] : slabs_) FreeAligned(slab);
    slabs_.clear();
    cachedBytes_ = 0;
  }

  std::size_t CachedBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cachedBytes_;
  }

  static TSlabCache& Instance() {
    // Never destroyed: arenas may be released while the program ends.
    static TSlabCache* cache = new TSlabCache();
    return *cache;
  }

private:
  TSlabCache() { slabs_.reserve(kMaxBytes / TXmlArena::ChunkSize); }

  std::mutex mutex_;
  std::vector<std::pair<void*, std::size_t>> slabs_;
  std::size_t cachedBytes_ = 0;
};

}  // namespace

TXmlArena::~TXmlArena() {
  // Every block and object belongs to a piece: with the last piece back, none is left.
  // The first slab has one chunk, and each further one twice as many up to the largest size.
  std::size_t chunks = 1;
  for (void* slab : slabs_) {
    KORVANE_UNPOISON(slab, chunks * ChunkSize);
    TSlabCache::Instance().Give(slab, chunks * ChunkSize);
    if (chunks < kMaxSlabChunks) chunks *= 2;
  }
}

std::size_t TXmlArena::CachedSlabBytes() { return TSlabCache::Instance().CachedBytes(); }

void TXmlArena::Abandon() noexcept {
  abandoned_ = true;
  ReleaseIfDone();
}

void TXmlArena::ReleaseIfDone() noexcept {
  if (live_ == 0 && abandoned_) std::unique_ptr<TXmlArena> last(this);
}

void TXmlArena::ForgetPieces() noexcept {
  while (!blocks_.Alone()) {
    auto* header = reinterpret_cast<BlockHeader*>(blocks_.next_);
    FreeBlock(header + 1);
  }
  // No piece is handed out again, whether it was in use or on a free list: the slabs stay only
  // until the document lets go of the arena.
  free_.fill(nullptr);
  cur_ = end_ = nextChunk_ = slabEnd_ = nullptr;
  if constexpr (kPoisons) {
    std::size_t chunks = 1;
    for (void* slab : slabs_) {
      KORVANE_POISON(slab, chunks * ChunkSize);
      if (chunks < kMaxSlabChunks) chunks *= 2;
    }
  }
  live_ = 0;
  bytesInUse_ = 0;
  ReleaseIfDone();
}

void TXmlArena::ReleaseCachedSlabs() noexcept { TSlabCache::Instance().ReleaseAll(); }

void* TXmlArena::AllocateSlow(std::size_t size) {
  FreePiece*& head = free_[size / 8 - 1];
  if (head != nullptr) {
    FreePiece* piece = head;
    KORVANE_UNPOISON(piece, size);
    head = piece->next;
    ++live_;
    bytesInUse_ += size;
    return piece;
  }
  if (static_cast<std::size_t>(end_ - cur_) < size) StartChunk();
  void* piece = cur_;
  cur_ += size;
  KORVANE_UNPOISON(piece, size);
  ++live_;
  bytesInUse_ += size;
  return piece;
}

void TXmlArena::StartChunk() {
  if (nextChunk_ == slabEnd_) {
    std::size_t bytes = nextSlabChunks_ * ChunkSize;
    auto* slab = static_cast<char*>(TSlabCache::Instance().Take(bytes));
    if (slab == nullptr) {
      // The largest slabs start on a huge-page boundary, so that huge pages can back all of them.
      slab = static_cast<char*>(AllocateAligned(bytes, bytes >= kHugePageBytes ? kHugePageBytes : ChunkSize));
      if (slab == nullptr) throw std::bad_alloc();
      AdviseHugePages(slab, bytes);
    }
    try {
      slabs_.push_back(slab);
    } catch (...) {
      FreeAligned(slab);
      throw;
    }
    KORVANE_POISON(slab, bytes);
    slabBytes_ += bytes;
    nextChunk_ = slab;
    slabEnd_ = slab + bytes;
    if (nextSlabChunks_ < kMaxSlabChunks) nextSlabChunks_ *= 2;
  }
  // The rest of the old chunk is too small for this piece; it stays unused.
  char* chunk = nextChunk_;
  nextChunk_ += ChunkSize;
  KORVANE_UNPOISON(chunk, sizeof(ChunkHeader));
  *reinterpret_cast<ChunkHeader*>(chunk) = ChunkHeader{this, 0};
  cur_ = chunk + sizeof(ChunkHeader);
  end_ = chunk + ChunkSize;
}

void TXmlArena::Deallocate(void* piece, std::size_t bytes) {
  std::size_t size = (bytes + 7) & ~std::size_t{7};
  auto* freed = static_cast<FreePiece*>(piece);
  freed->next = free_[size / 8 - 1];
  free_[size / 8 - 1] = freed;
  KORVANE_POISON(piece, size);
  bytesInUse_ -= size;
  --live_;
  ReleaseIfDone();
}

void* TXmlArena::AllocateOutside(TXmlArena* arena, std::size_t bytes) {
  if (arena != nullptr) return AllocateBlock(arena, bytes);
  void* memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void TXmlArena::Free(TXmlArena* arena, void* memory, std::size_t bytes) {
  if (arena == nullptr)
    std::free(memory);
  else if (bytes <= MaxPiece)
    arena->Deallocate(memory, bytes);
  else
    FreeBlock(memory);
}

void* TXmlArena::AllocateBlock(TXmlArena* arena, std::size_t bytes) {
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) throw std::bad_alloc();
  void* memory = std::malloc(sizeof(BlockHeader) + bytes);
  if (memory == nullptr) throw std::bad_alloc();
  auto* header = ::new (memory) BlockHeader();
  if (arena != nullptr) header->link.LinkAfter(arena->blocks_);
  return header + 1;
}

void* TXmlArena::ResizeBlock(void* block, std::size_t bytes) {
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) throw std::bad_alloc();
  BlockHeader* header = HeaderOf(block);
  // The neighbours point at the header: it leaves the ring while it may move, and takes the
  // same place again.
  Link* before = header->link.prev_;
  const bool linked = !header->link.Alone();
  header->link.Unlink();
  void* memory = std::realloc(static_cast<void*>(header), sizeof(BlockHeader) + bytes);
  if (memory != nullptr) header = static_cast<BlockHeader*>(memory);
  // realloc moved the words of the link: they are set anew.
  ::new (&header->link) Link();
  if (linked) header->link.LinkAfter(*before);
  if (memory == nullptr) throw std::bad_alloc();
  return header + 1;
}

void TXmlArena::FreeBlock(void* block) noexcept {
  BlockHeader* header = HeaderOf(block);
  header->~BlockHeader();
  std::free(header);
}

}  // namespace korvane::xmldetail
