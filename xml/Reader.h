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

#include "platform/Inline.h"
#include "xml/ByteScan.h"
#include "xml/ElementKind.h"
#include "xml/SimpleXml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::xmldetail {

inline constexpr std::size_t ChunkSize = 8192;

// Elements read and not yet in any list, in the order of the text: an element above the entry
// point's level comes before its children, which wait here until its end tag (see
// TReader::TFrame). Owned here until a list takes them; after a failure they are released, the
// last first.
class TGathered {
public:
  TGathered() = default;
  ~TGathered() {
    while (!items_.empty()) items_.pop_back();
  }
  TGathered(const TGathered&) = delete;
  TGathered& operator=(const TGathered&) = delete;

  std::size_t Size() const { return items_.size(); }
  TSimpleXMLElem* Back() const { return items_.back().get(); }
  template <class T>
  T* Push(std::unique_ptr<T>&& element) {
    if (items_.capacity() == 0) items_.reserve(64);
    T* pushed = element.get();
    items_.emplace_back(std::move(element));  // a failure leaves the element with the caller
    return pushed;
  }
  std::unique_ptr<TSimpleXMLElem> TakeBack() {
    std::unique_ptr<TSimpleXMLElem> back = std::move(items_.back());
    items_.pop_back();
    return back;
  }
  std::span<std::unique_ptr<TSimpleXMLElem>> From(std::size_t first) { return std::span(items_).subspan(first); }
  // Drops the places from first on, whose elements a list has taken.
  void Forget(std::size_t first) { items_.resize(first); }

private:
  std::vector<std::unique_ptr<TSimpleXMLElem>> items_;
};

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

  // Leaves the stream right after the last byte consumed.
  void Finish();

private:
  struct TNameSoFar;
  enum class TagEnd : std::uint8_t;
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
  // An element whose content is being read. The element at the bottom of the stack is the entry
  // point's own (or none, when the entry point reads a child list): its children go to its list
  // as they come, where others can see them. Every other element waits among the gathered
  // elements, and its children after it until its end tag, when they go to a list made to fit
  // them.
  struct TFrame {
    TSimpleXMLElemClassic* element = nullptr;
    TSimpleXMLElems* list = nullptr;  // the bottom element's children, once it has any
    std::size_t firstGathered = 0;    // above the bottom: where its children begin in gathered_
    // The element's only content so far is a text, held in pendingText_ (it becomes a child as
    // soon as anything follows it).
    bool textPending = false;
  };
  // A tag's name and prefix, valid until more bytes are fetched.
  struct TTagName {
    std::string_view name;
    std::string_view prefix;
  };

  // --- bytes
  // Makes the next byte available: false at the end of the input. Bytes from mark_ on stay
  // where the construct being read can reach them (their address may change).
  bool More();
  bool Refill();
  bool Available() { return p_ != lim_ || More(); }
  std::int64_t Pos(const char* p) const { return origin_ + (p - base_); }
  std::int64_t Pos() const { return Pos(p_); }
  // Consumes white space; false at the end of the input.
  bool SkipSpace() {
    for (;;) {
      p_ = xmldetail::SkipSpaces(p_, lim_);
      if (p_ != lim_) return true;
      if (!More()) return false;
    }
  }
  // Consumes bytes up to, not including, the next byte equal to stop, appending them to out;
  // false when the input ended first.
  bool TakeUntil(char stop, std::string& out);
  // Consumes the next byte; the input that ends first is an error, endOfData's.
  char TakeByte(std::string (*endOfData)());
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

  // --- the element tree (ReaderElements.cpp): the entry point's own element (top) or its child
  // list (topList), and everything nested in it. The name of the list's end tag goes to listEnd.
  void ReadTree(TSimpleXMLElemClassic* top, TSimpleXMLElems* topList, TSimpleXML* document, std::string* listEnd);
  bool OpenTop();
  void ReadChildText(TFrame& frame);
  void ReadChildCharacterData(TFrame& frame, Child kind);
  bool ReadChildElement(TFrame& frame);
  bool CloseElement(TFrame& frame, std::string_view endName, std::int64_t endAt, std::string* listEnd);
  void CompleteTop(std::string_view value);
  bool AtBottom(const TFrame& frame) const { return &frame == &stack_.front(); }
  std::size_t ChildCount(const TFrame& frame) const;
  // The parent of the frame's children.
  TSimpleXMLElem* ParentOf(const TFrame& frame) const {
    return frame.element != nullptr ? frame.element : topList_->Parent();
  }
  void AddChild(TFrame& frame, std::unique_ptr<TSimpleXMLElem>&& child);
  void AddText(TFrame& frame, std::string_view text);
  void FlushText(TFrame& frame);

  // --- tags and content (ReaderElements.cpp)
  TagEnd ReadStartTag(TSimpleXMLElemClassic& element, TTagName& tag, bool asChild, bool reports);
  std::string_view NamePart(const TNameSoFar& name) const;
  void TakeTagPrefix(TNameSoFar& name);
  bool ReadTagProps(TSimpleXMLElemClassic& element, TNameSoFar& name, bool asChild, bool reports);
  TagEnd EndStartTag(TTagName& tag, TNameSoFar name);
  TagEnd CutStartTag(TTagName& tag, TNameSoFar name, bool asChild);
  bool StopAhead();
  Child NextChild(std::string_view& endName, std::int64_t& endAt);
  Child CutChild(std::int64_t markupAt);
  bool ElementAhead();
  bool ElementAheadWhileReporting();
  std::string_view ReadEndTag();
  void ReadPropsHere(TSimpleXMLProps& props);
  bool ReadAttrName(std::string& name, std::string& prefix);
  bool ReadAttrEquals();
  bool ReadAttrValue(std::string& value);

  // --- character data (ReaderText.cpp)
  // Reads a run of character data up to the next "<", spaces collapsed, passed through the
  // decoding of owner (when given). The text stays valid until the next text is read: it lies
  // in memory where the stream keeps its bytes, else in scratch_. The first scan decides most
  // texts: one that lies in memory whole, with no two spaces in a row, is used where it lies.
  std::string_view ReadTextRun(TSimpleXML* owner);
  // The run from p_ gathered in scratch_, its spaces collapsed, from the first scan on (which
  // found stop, the end of the bytes at hand or the "<"; pair, two spaces in a row; ampersand,
  // an '&'). ampersand ends telling whether the whole run holds an '&'.
  std::string_view GatherText(const char* stop, bool pair, bool& ampersand);
  // text passed through the decoding of owner (when given), which only a text with a reference
  // (an '&') or an owner with decoding of its own can change.
  std::string_view DecodedText(TSimpleXML* owner, std::string_view text, bool reference);
  std::string_view DecodeInScratch(TSimpleXML& owner, std::string_view text);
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

  // The element tree being read (see ReadTree).
  TSimpleXMLElemClassic* top_ = nullptr;
  TSimpleXMLElems* topList_ = nullptr;
  TSimpleXML* document_ = nullptr;  // hears of parse events and progress, when given
  bool reports_ = false;            // document_ is given
  TSimpleXML* owner_ = nullptr;     // decodes the texts
  // Every element read descends from the top's element, and a child is made in its parent's
  // arena, as the parent's child list would make it.
  TXmlArena* arena_ = nullptr;
  std::vector<TFrame> stack_;  // the elements still open, innermost last
  TGathered gathered_;         // the elements above the bottom and their children (see TFrame)
  std::string topName_;
  std::string topPrefix_;
  // The text of the innermost element while it is pending (see TFrame): at most one is at a time.
  std::string_view pendingText_;
};

// --- the inline steps of the hot loops

// Whether owner leaves texts without references as they are: a plain document with no handler
// (or no document at all).
inline bool KeepsPlainTexts(const TSimpleXML* owner) {
  return owner == nullptr || (!owner->OnDecodeValue() && IsOwnDocument(*owner));
}

KORVANE_ALWAYS_INLINE std::string_view TReader::DecodedText(TSimpleXML* owner, std::string_view text, bool reference) {
  if (owner == nullptr || (!reference && KeepsPlainTexts(owner))) return text;
  return DecodeInScratch(*owner, text);
}

KORVANE_ALWAYS_INLINE std::string_view TReader::ReadTextRun(TSimpleXML* owner) {
  bool pair = false;
  bool ampersand = false;
  const char* const stop = xmldetail::FindTextEnd(p_, lim_, pair, ampersand);
  std::string_view text;
  if (!pair && stop != lim_ && inMemory_) {
    text = std::string_view(p_, static_cast<std::size_t>(stop - p_));
    p_ = stop;
  } else {
    text = GatherText(stop, pair, ampersand);
  }
  return DecodedText(owner, text, ampersand);
}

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
