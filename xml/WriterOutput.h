#pragma once
// The writer's output: text is gathered in one block and handed to the stream in large pieces,
// and a stream that takes fewer bytes than offered is an error, never silently accepted.

#include "platform/Streams.h"
#include "xml/EntityEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace korvane::xmldetail {

// Copies Count bytes from From to To, which has room for Count bytes. Short texts (names,
// indents, most values) take a few moves of fixed size instead of a call.
inline char* CopyText(char* To, const char* From, std::size_t Count) {
  if (Count <= 16) {
    // Every byte is loaded before any is stored, from within [From, From + Count) only.
    if (Count >= 8) {
      std::uint64_t head, tail;
      std::memcpy(&head, From, 8);
      std::memcpy(&tail, From + Count - 8, 8);
      std::memcpy(To, &head, 8);
      std::memcpy(To + Count - 8, &tail, 8);
    } else if (Count >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, From, 4);
      std::memcpy(&tail, From + Count - 4, 4);
      std::memcpy(To, &head, 4);
      std::memcpy(To + Count - 4, &tail, 4);
    } else if (Count > 0) {
      const char first = From[0], middle = From[Count / 2], last = From[Count - 1];
      To[0] = first;
      To[Count / 2] = middle;
      To[Count - 1] = last;
    }
    return To + Count;
  }
  std::memcpy(To, From, Count);
  return To + Count;
}

class TWriterOutput {
public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit TWriterOutput(TStream& Stream);
  TWriterOutput(const TWriterOutput&) = delete;
  TWriterOutput& operator=(const TWriterOutput&) = delete;

  TStream& Stream() const { return stream_; }

  void Append(std::string_view Text) {
    if (Text.size() <= kBlockSize - used_) {
      std::memcpy(block_.get() + used_, Text.data(), Text.size());
      used_ += Text.size();
    } else {
      AppendLarge(Text);
    }
  }
  void Append(char C) {
    if (used_ == kBlockSize) Flush();
    block_[used_++] = C;
  }
  void AppendLineEnd() { Append(std::string_view("\r\n", 2)); }
  // Room for Count bytes (at most kBlockSize) at the returned place, flushing first when the
  // block has less; Advance then takes what was written there. Writing there may run up to
  // kSlack bytes past Count: fast copies move whole words (see TPackedBytes::CopyOut).
  static constexpr std::size_t kSlack = 32;
  char* Room(std::size_t Count) {
    if (Count > kBlockSize - used_) Flush();
    return block_.get() + used_;
  }
  void Advance(char* End) { used_ = static_cast<std::size_t>(End - block_.get()); }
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
  void AppendLarge(std::string_view Text);
  void OpenGate();
  void WriteOut(const char* Data, std::size_t Count);

  TStream& stream_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  bool streamFailed_ = false;
  void (*gate_)(void*) = nullptr;
  void* gateContext_ = nullptr;
};

}  // namespace korvane::xmldetail
