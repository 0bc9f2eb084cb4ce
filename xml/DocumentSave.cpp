// Writing the whole document: to a stream, a string or a file, with progress and the stream hook.
#include "platform/PageMemory.h"
#include "platform/SafeFile.h"
#include "xml/TreeWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace korvane {
namespace {

// The target of WriteToString when no stream handler is set. The writer only appends; the text
// is kept in blocks of growing size and joined once at the end, so a text of unknown length
// never goes through a series of ever larger reallocations. The writer writes into the blocks
// themselves (see TLendingTarget): each byte is copied once, when the blocks are joined.
class TTextBuilder : public TStream, public xmldetail::TLendingTarget {
public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    const char* data = static_cast<const char*>(buffer);
    std::size_t left = count;
    while (left > 0) {
      if (blocks_.empty() || blocks_.back().used == blocks_.back().size) NewBlock();
      Block& block = blocks_.back();
      std::size_t n = std::min(left, block.size - block.used);
      std::memcpy(block.data.get() + block.used, data, n);
      block.used += n;
      data += n;
      left -= n;
    }
    total_ += count;
    return count;
  }
  std::int64_t Seek(std::int64_t position) override { return position; }
  std::int64_t Position() const override { return static_cast<std::int64_t>(total_); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(total_); }

  char* Lend(std::size_t& room) override {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < xmldetail::TWriterOutput::kBlockSize) NewBlock();
    Block& block = blocks_.back();
    room = block.size - block.used;
    return block.data.get() + block.used;
  }
  void Keep(std::size_t used) override {
    blocks_.back().used += used;
    total_ += used;
  }

  std::string Take() {
    std::string text;
    text.reserve(total_);
    AdviseHugePages(text.data(), total_);
    for (Block& block : blocks_) {
      text.append(block.data.get(), block.used);
      block.data.reset();
    }
    blocks_.clear();
    total_ = 0;
    return text;
  }

private:
  // Blocks of these sizes and the powers of two between them, the writer's slack included.
  static constexpr std::size_t kFirstBlock = 128 * 1024;
  static constexpr std::size_t kLargestBlock = 16 * 1024 * 1024;
  static_assert(kFirstBlock - xmldetail::TWriterOutput::kSlack >= xmldetail::TWriterOutput::kBlockSize,
                "a block must hold the room the writer asks for");

  struct Release {
    void operator()(char* memory) const noexcept { FreeAligned(memory); }
  };
  struct Block {
    std::unique_ptr<char, Release> data;
    std::size_t size;  // what may hold text; the writer's slack lies past it
    std::size_t used;
  };

  void NewBlock() {
    constexpr std::size_t kSlack = xmldetail::TWriterOutput::kSlack;
    const std::size_t bytes =
        blocks_.empty() ? kFirstBlock : std::min((blocks_.back().size + kSlack) * 2, kLargestBlock);
    const std::size_t size = bytes - kSlack;
    // A large block starts on a huge-page boundary, so that huge pages back all of it: fresh
    // memory is touched several times faster that way.
    const bool huge = bytes >= kHugePageBytes;
    std::unique_ptr<char, Release> data(static_cast<char*>(AllocateAligned(bytes, huge ? kHugePageBytes : 16)));
    if (data == nullptr) throw std::bad_alloc();
    if (huge) AdviseHugePages(data.get(), bytes);
    blocks_.push_back(Block{std::move(data), size, 0});
  }

  std::vector<Block> blocks_;
  std::size_t total_ = 0;
};

}  // namespace

void TSimpleXML::WriteToStream(TStream& Stream) { WriteDocument(Stream, true); }

void TSimpleXML::WriteDocument(TStream& Stream, bool Guarded, xmldetail::TLendingTarget* Lender) {
  // With the stream hook the text goes to a memory stream first, and only the handler decides
  // what reaches Stream.
  std::unique_ptr<TMemoryStream> encoded;
  if (onEncodeStream_) encoded = std::make_unique<TMemoryStream>();
  TStream& target = encoded ? static_cast<TStream&>(*encoded) : Stream;

  xmldetail::TWriterOutput out(target, encoded ? nullptr : Lender);
  // A write the writer refuses leaves the caller's stream untouched. A text that fits the output
  // block is checked as it is written, before any of it goes out; only a larger one, or one with
  // an element that writes itself, costs a check of the whole document before its first byte
  // goes out. Targets of this document's own (a string, a new file, the memory stream of the
  // stream hook) show nothing of a failed write anyway.
  if (Guarded && !encoded) {
    out.SetGate(
        [](void* document) {
          auto* self = static_cast<TSimpleXML*>(document);
          xmldetail::CheckWritable(*self->prolog_, *self->root_);
        },
        this);
  }
  try {
    if (onSaveProgress_) {
      // The declaration a write adds to an empty prolog is counted too.
      prolog_->FindDeclaration();
      std::int64_t total = root_->CountElements() + prolog_->Count();
      saveTotal_ = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
      savePosition_ = 0;
      onSaveProgress_(*this, 0, saveTotal_);
      xmldetail::TTreeWriter writer(out, this);
      writer.WriteProlog(*prolog_);
      writer.WriteElement(*root_, xmldetail::KindOf(*root_), "");
      out.FlushLast();
      if (onSaveProgress_) onSaveProgress_(*this, saveTotal_, saveTotal_);
    } else {
      xmldetail::TTreeWriter writer(out, nullptr);
      writer.WriteProlog(*prolog_);
      writer.WriteElement(*root_, xmldetail::KindOf(*root_), "");
      out.FlushLast();
    }
  } catch (...) {
    if (!encoded) out.FlushAfterError();
    throw;
  }

  if (encoded) {
    encoded->Seek(0);
    onEncodeStream_(*this, *encoded, Stream);
  }
}

std::string TSimpleXML::WriteToString() {
  if (!onEncodeStream_) {
    TTextBuilder text;
    WriteDocument(text, false, &text);
    return text.Take();
  }
  TStringStream stream;
  WriteDocument(stream, false);
  return stream.TakeDataString();
}

void TSimpleXML::WriteToFile(const std::string& FileName) {
  // The text goes to a new file that takes the old one's place only when it is complete and on
  // the disk: a failure at any point leaves the old file as it was.
  TSafeFileStream file(FileName);
  WriteDocument(file, false);
  file.Commit();
}

void TSimpleXML::NotifySaveProgress() {
  if (!onSaveProgress_) return;
  ++savePosition_;
  onSaveProgress_(*this, savePosition_, saveTotal_);
}

}  // namespace korvane
