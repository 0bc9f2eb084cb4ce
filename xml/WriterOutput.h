#pragma once
// The writer's output: text is gathered in one block and handed to the stream in large pieces,
// and a stream that takes fewer bytes than offered is an error, never silently accepted.

#include "platform/Streams.h"
#include "xml/EntityEncoding.h"
#include "xml/detail/PackedText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace korvane::xmldetail {

// Copies Count bytes from From to To, which has room for Count bytes. Short texts (names,
// indents, most values) take a few moves of fixed size instead of a call.
inline char* CopyText(char* To, const char* From, std::size_t Count) {
  if (Count <= 16)
    CopyShort(To, From, Count);
  else
    std::memcpy(To, From, Count);
  return To + Count;
}

// A target that lends the writer its own memory to write the text into, so that the text is not
// copied from the writer's block into the target.
class TLendingTarget {
public:
  // Room of at least TWriterOutput::kBlockSize bytes at the returned place, and
  // TWriterOutput::kSlack bytes past it that may be overwritten; Room tells how many.
  virtual char* Lend(std::size_t& Room) = 0;
  // The room lent last holds Used bytes of text; nothing else may reach the target while room
  // is lent.
  virtual void Keep(std::size_t Used) = 0;

protected:
  ~TLendingTarget() = default;
};

class TWriterOutput {
public:
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // Writing at the place Room gives may run up to kSlack bytes past the count asked for: fast
  // copies move whole words (see TPackedBytes::CopyOut).
  static constexpr std::size_t kSlack = 32;

  // With Lender the text is written into its memory, and Stream (the same object) takes only what
  // is written to it directly; otherwise into a block of this output's own.
  explicit TWriterOutput(TStream& Stream, TLendingTarget* Lender = nullptr);
  TWriterOutput(const TWriterOutput&) = delete;
  TWriterOutput& operator=(const TWriterOutput&) = delete;

  // Flush first before writing to it directly.
  TStream& Stream() const { return stream_; }

  void Append(std::string_view Text) {
    if (Text.size() <= capacity_ - used_) {
      CopyText(block_ + used_, Text.data(), Text.size());
      used_ += Text.size();
    } else {
      AppendLarge(Text);
    }
  }
  void Append(char C) {
    if (used_ == capacity_) MakeRoom();
    block_[used_++] = C;
  }
  void AppendLineEnd() { Append(std::string_view("\r\n", 2)); }
  // Room for Count bytes (at most kBlockSize) at the returned place, flushing first when the
  // block has less; Advance then takes what was written there.
  char* Room(std::size_t Count) {
    if (Count > capacity_ - used_) MakeRoom();
    return block_ + used_;
  }
  void Advance(char* End) { used_ = static_cast<std::size_t>(End - block_); }
  void AppendEncoded(std::string_view Text, xmldetail::EncodeMode Mode);

  // Hands everything gathered so far to the stream.
  void Flush();
  // The last flush of a write: every check of the text is behind it, so the gate is not asked.
  void FlushLast() {
    gate_ = nullptr;
    Flush();
  }
  // Asks Gate, once, before anything reaches the stream: a write that must leave a stream
  // untouched when it fails learns there whether it can succeed. Gate raises to stop the write.
  void SetGate(void (*Gate)(void*), void* Context) {
    gate_ = Gate;
    gateContext_ = Context;
  }
  // Forgets what was gathered and not yet handed to the stream: it must never reach it, and
  // nothing more will be written.
  void Drop() noexcept {
    used_ = 0;
    gate_ = nullptr;
  }
  // Used when something other than the stream failed: what was produced still reaches the
  // stream, as it would have without the buffer. Errors of this last write are dropped in
  // favour of the one already on its way.
  void FlushAfterError() noexcept;

private:
  // Flushes, and gives the output a block of at least kBlockSize bytes.
  void MakeRoom();
  void AppendLarge(std::string_view Text);
  void OpenGate();
  void WriteOut(const char* Data, std::size_t Count);

  TStream& stream_;
  TLendingTarget* lender_;
  std::unique_ptr<char[]> own_;  // the block, unless it is lent
  char* block_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  bool streamFailed_ = false;
  void (*gate_)(void*) = nullptr;
  void* gateContext_ = nullptr;
};

}  // namespace korvane::xmldetail
