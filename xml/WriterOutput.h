#pragma once
// The writer's output: text is gathered in one block and handed to the stream in large pieces,
// and a stream that takes fewer bytes than offered is an error, never silently accepted.

#include "platform/Streams.h"
#include "xml/EntityEncoding.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace korvane::xmldetail {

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
