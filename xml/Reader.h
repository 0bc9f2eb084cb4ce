#pragma once
// The one reader of XML text. It reads every construct with a single iterative grammar: nested
// elements go on an explicit stack, so nesting is bounded by memory only. Each element kind's
// ReadFromStream is an entry point into it that reads that construct alone and leaves the stream
// right after its last byte.
//
// Bytes are scanned where they lie when the stream holds them in memory; from any other stream
// they are read into a buffer that keeps the construct being read whole when more bytes are
// fetched. Progress goes out per window of ChunkSize bytes, as a reader that fetches one window
// at a time would report it: at the levels that report (the prolog, the root element and its
// child list, when given the document), once for each window and again each time a nested
// construct has been read.

#include "xml/ByteScan.h"
#include "xml/SimpleXml.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::xmldetail {

inline constexpr std::size_t ChunkSize = 8192;

class TReader {
public:
  // Reads from the stream's position. Document, when given and reporting progress, hears of
  // each window at the levels that report.
  TReader(TStream& stream, TSimpleXML* document);
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  // The entry points, one per construct. Document is the reader's document as its caller gave
  // it: it hears of progress and of parse events; nested constructs are read without it.
  void ReadElement(TSimpleXMLElemClassic& element, TSimpleXML* document);
  std::string ReadChildren(TSimpleXMLElems& list, TSimpleXML* document);
  void ReadProps(TSimpleXMLProps& props);
  void ReadText(TSimpleXMLElemText& element, TSimpleXML* document);
  void ReadComment(TSimpleXMLElemComment& element, TSimpleXML* document);
  void ReadCData(TSimpleXMLElemCData& element, TSimpleXML* document);
  void ReadHeader(TSimpleXMLElemHeader& element);
  void ReadDocType(TSimpleXMLElemDocType& element, TSimpleXML* document);
  void ReadSheet(TSimpleXMLElemSheet& element);
  void ReadProlog(TSimpleXMLElemsProlog& prolog);

  // Leaves the stream right after the last byte consumed, or back bytes before it.
  void Finish(std::int64_t back = 0);

private:
  struct Frame;
  // What a "<" opens, told by the bytes after it (see ClassifyMarkup).
  enum class Markup : std::uint8_t {
    StartTag,
    EndTag,
    Comment,      // "<!--"
    CData,        // "<![CDATA["
    Declaration,  // "<?xml" and white space
    Sheet,        // "<?xml-stylesheet"
    DocType,      // "<!DOCTYPE"
    Instruction,  // any other "<?"
    Unknown,      // any other "<!"
    Cut,          // the input ended before the bytes told
  };
  // What comes next in content.
  enum class Child : std::uint8_t { None, Text, Element, Comment, CData };

  // --- bytes
  // Makes the next byte available: false at the end of the input. Bytes from mark_ on stay
  // where the construct being read can reach them (their address may change).
  bool More();
  bool Refill();
  bool Available() { return p_ != lim_ || More(); }
  std::int64_t Pos(const char* p) const { return origin_ + (p - base_); }
  std::int64_t Pos() const { return Pos(p_); }
  // Consumes bytes while their class is cls; false at the end of the input.
  bool Skip(CharClass cls) {
    for (;;) {
      if (cls == ccSpace)
        p_ = xmldetail::SkipSpaces(p_, lim_);
      else
        while (p_ != lim_ && Is(*p_, cls)) ++p_;
      if (p_ != lim_) return true;
      if (!More()) return false;
    }
  }
  // Consumes bytes up to, not including, the next byte equal to stop, appending them to out;
  // false when the input ended first.
  bool TakeUntil(char stop, std::string& out);
  // Compares the fixed characters of an opening or closing one byte at a time.
  void Match(std::string_view literal, std::string (*mismatch)(char, char), std::string (*endOfData)());

  // --- progress
  void EnterReporting(bool reports) {
    reporting_ = reports && progress_ != nullptr;
    if (reporting_)
      NewWindow();
    else
      lim_ = end_;
  }
  void NewWindow() {
    lim_ = p_;
    endReported_ = false;
  }

  // Passes text through owner's decoding; a handler that fails finds the stream where the
  // reader stands.
  void Decode(TSimpleXML& owner, std::string& text) {
    stream_.Seek(Pos());
    owner.DecodeValue(text);
  }

  // --- faults
  [[noreturn]] void Fail(std::string message, std::int64_t offset);
  [[noreturn]] void FailAt(std::string message) { Fail(std::move(message), Pos()); }

  // --- markup (Reader.cpp)
  Markup ClassifyMarkup();
  Markup ClassifyOpening();

  // --- grammar
  void ReadTree(TSimpleXMLElemClassic* top, TSimpleXMLElems* list, TSimpleXML* document, std::string* endName);
  enum class TagEnd : std::uint8_t;
  // A tag's name and prefix, valid until more bytes are fetched.
  struct TTagName {
    std::string_view name;
    std::string_view prefix;
  };
  TagEnd ReadStartTag(TSimpleXMLElemClassic& element, TTagName& tag, bool asChild, bool reports);
  bool StopAhead();
  Child NextChild(std::string_view& endName, std::int64_t& endAt);
  Child CutChild(std::int64_t markupAt);
  bool ElementAhead();
  bool ElementAheadWhileReporting();
  std::string_view ReadEndTag();
  // Reads a run of character data up to the next "<", spaces collapsed, passed through the
  // decoding of owner (when given). The text stays valid until the next text is read: it lies in
  // memory where the stream keeps its bytes, else in scratch_.
  std::string_view ReadDecodedText(TSimpleXML* owner);
  // The same, inlined where content is read; the first scan of the text decides most texts.
  std::string_view ReadContentText(TSimpleXML* owner);
  // The rest of the reading, once the first scan (see xmldetail::FindTextEnd) has found stop, pair
  // and ampersand.
  std::string_view ReadTextAfterScan(TSimpleXML* owner, const char* stop, bool pair, bool ampersand);
  // text passed through the decoding of owner (when given), which only a text with a reference
  // (an '&') or an owner with decoding of its own can change.
  std::string_view DecodedText(TSimpleXML* owner, std::string_view text, bool reference);
  // The run up to the next "<", its spaces collapsed, copied to scratch_, from the first scan on
  // (which found two spaces in a row, the end of the bytes at hand, or a stream that hides its
  // bytes); reference tells whether it holds an '&'.
  std::string_view ReadTextRun(const char* stop, bool pair, bool ampersand, bool& reference);
  void ReadPropsHere(TSimpleXMLProps& props);
  void ReadCommentBody(std::string& text);
  void ReadCDataBody(std::string& text);
  // --- prolog (ReaderProlog.cpp)
  std::unique_ptr<TSimpleXMLElem> ReadPrologEntry(Markup markup);
  void SkipProcessingInstruction();

  TStream& stream_;
  TSimpleXML* progress_;  // the document that hears of windows, or none
  // The bytes at hand: base_ holds the byte at stream position origin_; p_ is the next unread
  // byte, lim_ the end of the current window, end_ the end of the bytes at hand.
  const char* base_ = nullptr;
  const char* p_ = nullptr;
  const char* lim_ = nullptr;
  const char* end_ = nullptr;
  const char* mark_ = nullptr;  // the first byte to keep across a refill, or none
  std::int64_t origin_ = 0;
  std::int64_t size_ = 0;  // the stream's size, for progress
  bool inMemory_ = false;
  bool streamDone_ = false;
  // Progress: whether this level reports its windows, and whether the end of the input has
  // been reported since the last window began.
  bool reporting_ = false;
  bool endReported_ = false;
  std::unique_ptr<char[]> buffer_;  // streams that hide their bytes only
  std::size_t capacity_ = 0;
  std::string scratch_;  // the text being read, where it must be gathered
  std::string name_;     // a name being read, when it must be gathered
  std::string prefix_;   // the prefix of a tag being read
  std::string endText_;  // the name of an end tag with a prefix

  std::size_t told_ = 0;  // the bytes from "<" that told the last markup from every opening
};

// --- the inline steps of the hot loops

// What the markup at p_ (its "<") is, told by the bytes after it. The reader stays on the "<",
// unless the input ends before they tell (Markup::Cut): then it stands at that end. A name, an
// end tag's "/" or any byte but '!' and '?' tell at once; the rest is ClassifyOpening's.
KORVANE_ALWAYS_INLINE TReader::Markup TReader::ClassifyMarkup() {
  char c;
  if (lim_ - p_ > 1) {
    c = p_[1];
  } else {  // the byte after the "<" is to be fetched
    mark_ = p_++;
    const bool more = Available();
    p_ = more ? mark_ : p_;
    mark_ = nullptr;
    if (!more) return Markup::Cut;
    c = p_[1];
  }
  if (c == '/') return Markup::EndTag;
  if (c != '!' && c != '?') return Markup::StartTag;
  return ClassifyOpening();
}

}  // namespace korvane::xmldetail
