#pragma once
// The scanning frame every reader shares. A reader walks the stream from its position in
// windows of ChunkSize bytes, tells the document (when it has one) after fetching each window,
// and keeps the absolute position of the next unread byte. Readers nest by seeking: a reader
// seeks the stream to the first byte of a nested construct, the nested reader consumes it and
// leaves the stream right after it, and the outer reader goes on from there with a fresh window.
// A stream that holds its bytes in memory is scanned in place; any other is read into a buffer.

#include "xml/SimpleXml.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane::xmlread {

inline constexpr std::size_t ChunkSize = 8192;

// Deeper nesting than this is refused. Each level costs one element reader frame on the stack:
// measured about 260 bytes in plain builds, 655 with the sanitizers at -O2 (g++) and 710 with
// them at -O0 (clang), so this bound keeps the deepest load well within a 1 MB thread stack.
inline constexpr int MaxDepth = 1000;

enum CharClass : std::uint8_t {
  ccSpace = 1,      // tab, line feed, carriage return, space
  ccAttrName = 2,   // A-Z a-z 0-9 _ -
  ccTagName = 4,    // any byte but whitespace, '/', ':' and '>'
  ccTagStop = 8,    // what ends collecting a tag in a child list: space ':' '>' '/'
};

struct CharTable {
  std::array<std::uint8_t, 256> bits{};
  constexpr CharTable() {
    for (int c = 0; c < 256; ++c) {
      bool space = c == '\t' || c == '\n' || c == '\r' || c == ' ';
      bool attr = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
      bool tag = !space && c != '/' && c != ':' && c != '>';
      bool stop = c == ' ' || c == ':' || c == '>' || c == '/';
      bits[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((space ? ccSpace : 0) | (attr ? ccAttrName : 0) |
                                                                     (tag ? ccTagName : 0) | (stop ? ccTagStop : 0));
    }
  }
};
inline constexpr CharTable Chars{};

inline bool Is(char c, CharClass cls) { return (Chars.bits[static_cast<unsigned char>(c)] & cls) != 0; }
inline bool IsWhitespace(char c) { return Is(c, ccSpace); }

class TScanFrame {
public:
  // Starts at the stream's position; the first window is fetched when the first byte is needed.
  TScanFrame(TStream& stream, TSimpleXML* document);
  TScanFrame(const TScanFrame&) = delete;
  TScanFrame& operator=(const TScanFrame&) = delete;

  // Makes a byte available; false at the end of the input.
  bool Ensure() { return cur_ != end_ || Fetch(); }
  // Consumes the next byte; false at the end of the input.
  bool Next(char& c) {
    if (cur_ == end_ && !Fetch()) return false;
    c = *cur_++;
    return true;
  }
  // The unread rest of the current window, for scanning runs of bytes at once.
  const char* Cur() const { return cur_; }
  const char* End() const { return end_; }
  void SetCur(const char* p) { cur_ = p; }

  // Consumes bytes while their class is cls, appending them to out (when given). Returns false
  // when the input ended first.
  bool TakeWhile(CharClass cls, std::string* out);
  // Consumes bytes up to, not including, the first byte equal to stop, appending them to out.
  // Returns false when the input ended first.
  bool TakeUntil(char stop, std::string& out);

  // Absolute stream position of the next unread byte.
  std::int64_t Pos() const { return origin_ + (cur_ - base_); }

  // Seeks the stream to the first byte of a nested construct, back bytes before the next unread
  // byte, and returns it for the nested reader.
  TStream& HandOver(std::int64_t back);
  // Goes on where the nested reader left the stream, with a fresh window.
  void Resume();
  // Leaves the stream right after the last consumed byte, or back bytes before that.
  void Finish(std::int64_t back = 0);

  TSimpleXML* Document() const { return document_; }

private:
  bool Fetch();
  void Place(std::int64_t position);

  TStream& stream_;
  TSimpleXML* document_;
  const char* base_ = nullptr;  // the byte at origin_
  const char* cur_ = nullptr;
  const char* end_ = nullptr;
  std::int64_t origin_ = 0;
  // The stream's bytes when it holds them in memory (taken once: the view stays valid while
  // nothing writes to the stream), else null.
  const char* data_ = nullptr;
  std::int64_t size_ = 0;
  bool atEnd_ = false;
  std::unique_ptr<char[]> buffer_;  // only for streams that do not hold their bytes in memory
};

// Reads character data up to, not including, the next "<" or to the end of the input, into text
// (emptied first); a run of spaces becomes one space.
void ReadTextRun(TScanFrame& frame, std::string& text);
// The same for a run of character data at hand: run, with each run of spaces made one, into
// text (emptied first).
void CollapseSpaces(std::string_view run, std::string& text);

// A text buffer for one reader at a time, lent out by the thread so that its room is reused from
// one element to the next instead of being allocated for each. A reader that runs while another
// holds the buffer (a handler that loads a document) gets a buffer of its own.
class TScratchText {
public:
  TScratchText() : text_(Spare() != nullptr ? Spare().release() : new std::string()) { text_->clear(); }
  ~TScratchText() {
    if (Spare() == nullptr && text_->capacity() <= kKeptCapacity)
      Spare().reset(text_);
    else
      delete text_;
  }
  TScratchText(const TScratchText&) = delete;
  TScratchText& operator=(const TScratchText&) = delete;
  std::string& operator*() const { return *text_; }
  std::string* operator->() const { return text_; }

private:
  static constexpr std::size_t kKeptCapacity = 64 * 1024;
  // A function's own thread_local, not a static member: MinGW cannot link an inline thread_local
  // member with a constructor.
  static std::unique_ptr<std::string>& Spare() {
    thread_local std::unique_ptr<std::string> spare;
    return spare;
  }
  std::string* text_;
};

// Compares the fixed opening (or closing) characters of a construct one at a time. A different
// byte raises mismatch (formatted with the expected character and the byte found); the end of
// the input raises endOfData.
void MatchLiteral(TScanFrame& frame, std::string_view literal, std::string_view mismatch,
                  std::string_view endOfData);

// Counts the element readers active on this thread and refuses to go deeper than MaxDepth.
// Inline, so that it adds nothing to the frames of the recursing readers.
inline thread_local int activeElementReaders = 0;
[[noreturn]] void RaiseTooDeep();

class TDepthGuard {
public:
  TDepthGuard() {
    if (activeElementReaders >= MaxDepth) RaiseTooDeep();
    ++activeElementReaders;
  }
  ~TDepthGuard() { --activeElementReaders; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
};

}  // namespace korvane::xmlread
