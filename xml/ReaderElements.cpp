// The element grammar: ordinary elements with their start tags, attribute lists and content, read
// with an explicit stack of the elements still open, and the child list and attribute list entry
// points.

#include "platform/Inline.h"
#include "platform/Text.h"
#include "xml/ElementKind.h"
#include "xml/Reader.h"
#include "xml/ReaderErrors.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace korvane::xmldetail {

namespace {

// Whether the first and the last sizeof(Word) of size bytes (size at least that) are the same at x
// and at y: two loads on each side that overlap where size is below twice the word.
template <class Word>
KORVANE_ALWAYS_INLINE bool SameEnds(const char* x, const char* y, std::size_t size) {
  Word x0, x1, y0, y1;
  std::memcpy(&x0, x, sizeof(Word));
  std::memcpy(&x1, x + size - sizeof(Word), sizeof(Word));
  std::memcpy(&y0, y, sizeof(Word));
  std::memcpy(&y1, y + size - sizeof(Word), sizeof(Word));
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}

// Whether a and b hold the same bytes. Names are short: up to 16 bytes are compared with a few
// fixed-size loads instead of a call.
KORVANE_ALWAYS_INLINE bool SameBytes(std::string_view a, std::string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (size >= 8 && size <= 16) return SameEnds<std::uint64_t>(x, y, size);
  if (size >= 4 && size < 8) return SameEnds<std::uint32_t>(x, y, size);
  if (size < 4) {
    for (std::size_t i = 0; i != size; ++i)
      if (x[i] != y[i]) return false;
    return true;
  }
  return std::memcmp(x, y, size) == 0;
}

// Whether endName is prefix ":" name, or name alone when there is no prefix, letters compared
// without regard to case.
bool EndTagMatches(std::string_view endName, std::string_view name, std::string_view prefix) {
  if (prefix.empty()) return SameBytes(endName, name) || SameText(endName, name);
  return endName.size() == prefix.size() + 1 + name.size() && endName[prefix.size()] == ':' &&
         SameText(endName.substr(0, prefix.size()), prefix) && SameText(endName.substr(prefix.size() + 1), name);
}

std::string FullName(std::string_view name, std::string_view prefix) {
  return prefix.empty() ? std::string(name) : std::string(prefix) + ":" + std::string(name);
}

// Elements read and not yet in any list, in the order of the text: an element above the entry
// point's level comes before its children, which wait here until its end tag. Owned here until
// a list takes them; after a failure they are released, the last first.
class TGathered {
public:
  TGathered() { items_.reserve(64); }
  ~TGathered() {
    while (!items_.empty()) items_.pop_back();
  }
  TGathered(const TGathered&) = delete;
  TGathered& operator=(const TGathered&) = delete;

  std::size_t Size() const { return items_.size(); }
  TSimpleXMLElem* Back() const { return items_.back().get(); }
  template <class T>
  T* Push(std::unique_ptr<T> element) {
    T* pushed = element.get();
    items_.push_back(std::move(element));  // a failure leaves the element with the caller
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

}  // namespace

enum class TReader::TagEnd : std::uint8_t {
  Open,        // ">": content follows
  SelfClosed,  // "/>"
  EndOfInput,  // the input ended inside the start tag
  NoTag,       // a child's "<" that the input ends before it could tell an element
};

// An element whose content is being read. The element at the bottom of the stack is the entry
// point's own (or none, when the entry point reads a child list): its children go to its list as
// they come, where others can see them. Every other element waits in ReadTree's gathered
// elements, and its children after it until its end tag, when they go to a list made to fit them.
struct TReader::Frame {
  TSimpleXMLElemClassic* element = nullptr;
  TSimpleXMLElems* list = nullptr;  // the bottom element's children, once it has any
  std::size_t firstGathered = 0;    // above the bottom: where its children begin in gathered
  // The element's only content so far is a text, held in ReadTree's pendingText (it becomes a
  // child as soon as anything follows it).
  bool textPending = false;
};

// Reads "<", the name and the attributes up to and including "/>" or ">". The name and the
// prefix go to tag; they stay valid until more bytes are fetched. A child (asChild) is one only
// once a byte that ends a name (space, ':', '>' or '/') has come; before the input ends without
// one it is NoTag. reports: the level reports windows (the entry point's own element with its
// document).
KORVANE_ALWAYS_INLINE TReader::TagEnd TReader::ReadStartTag(TSimpleXMLElemClassic& element, TTagName& tag, bool asChild, bool reports) {
  tag = {};
  if (!Available()) return TagEnd::EndOfInput;
  if (*p_ != '<') FailAt(message::ExpectedTagStart(*p_));
  ++p_;
  // The name characters since "<" or the last colon lie from mark_ to p_; once attributes have
  // been read in between (and bytes may have been fetched), they are gathered in name_ instead.
  mark_ = p_;
  bool gathered = false;
  bool hasPrefix = false;
  bool nameStarted = false;
  bool stopSeen = false;
  auto segment = [&]() -> std::string_view {
    return gathered ? std::string_view(name_) : std::string_view(mark_, static_cast<std::size_t>(p_ - mark_));
  };
  auto endOfInput = [&] {
    mark_ = nullptr;
    // The name never ended, but a prefix before a colon did: it is the element's.
    if (hasPrefix) tag.prefix = prefix_;
    return asChild && !stopSeen ? TagEnd::NoTag : TagEnd::EndOfInput;
  };
  for (;;) {
    const char* run = p_;
    p_ = xmldetail::FindNameEnd(p_, lim_);
    if (p_ != run) {
      nameStarted = true;
      if (gathered) name_.append(run, p_);
    }
    if (p_ == lim_) {
      if (!More()) return endOfInput();
      continue;
    }
    const char c = *p_;
    if (IsSpace(c)) {
      if (asChild && !stopSeen && c != ' ' && !StopAhead()) return endOfInput();
      stopSeen = true;
      if (!nameStarted) FailAt(message::NoTagName());
      if (!gathered) {
        name_.assign(segment());
        gathered = true;
      }
      ++p_;
      mark_ = nullptr;
      EnterReporting(false);
      ReadPropsHere(element.Props());
      EnterReporting(reports);
      mark_ = p_;
    } else if (c == ':') {
      stopSeen = true;
      prefix_.assign(segment());
      hasPrefix = true;
      gathered = false;
      ++p_;
      mark_ = p_;
    } else {  // '/' or '>'
      if (hasPrefix) tag.prefix = prefix_;
      if (c == '>') {
        tag.name = segment();
        ++p_;
        mark_ = nullptr;
        return TagEnd::Open;
      }
      // The name stays at hand (mark_ keeps it, wherever the bytes move) while the next byte is
      // fetched.
      const std::size_t length = static_cast<std::size_t>(p_ - mark_);
      ++p_;
      const bool more = Available();
      tag.name = gathered ? std::string_view(name_) : std::string_view(mark_, length);
      mark_ = nullptr;
      if (!more) return TagEnd::EndOfInput;
      if (*p_ != '>') FailAt(message::ExpectedTagEnd(*p_));
      ++p_;
      return TagEnd::SelfClosed;
    }
  }
}

// Whether a byte that ends a name (space, ':', '>' or '/') comes before the end of the input;
// consumes nothing. Only a name ended by a tab or a line break asks, and content that reports
// its windows (see ElementAhead).
bool TReader::StopAhead() {
  // The bytes from mark_ (or from here) stay at hand while the look ahead fetches more.
  const bool marked = mark_ != nullptr;
  if (!marked) mark_ = p_;
  const std::ptrdiff_t here = p_ - mark_;
  bool found = false;
  for (;;) {
    while (p_ != lim_ && !Is(*p_, ccTagStop)) ++p_;
    if (p_ != lim_) {
      found = true;
      break;
    }
    if (!More()) break;
  }
  p_ = mark_ + here;  // back to where the look ahead began
  if (!marked) mark_ = nullptr;
  return found;
}

// --- content

// Skips the white space before the next construct of a content and tells what it is, leaving the
// reader on its first byte. An end tag is read through its ">"; its name goes to endName (empty
// when the input ends inside it, or before any end tag).
KORVANE_ALWAYS_INLINE TReader::Child TReader::NextChild(std::string_view& endName, std::int64_t& endAt) {
  endName = {};
  if (!Skip(ccSpace)) {
    endAt = Pos();
    return Child::None;
  }
  if (*p_ != '<') return Child::Text;
  endAt = Pos();
  switch (ClassifyMarkup()) {
    case Markup::EndTag: endName = ReadEndTag(); return Child::None;
    case Markup::Comment: return Child::Comment;
    case Markup::CData: return Child::CData;
    case Markup::Cut: return CutChild(endAt);
    default: return ElementAhead() ? Child::Element : Child::None;  // any other markup is an element
  }
}

// The input ended before the bytes after the "<" at markupAt told what it opens: the content
// ends. Where windows are not reported, bytes that can no longer open a comment or a CDATA
// section are an element's, whose start tag reads them (and ends the content at the end).
TReader::Child TReader::CutChild(std::int64_t markupAt) {
  if (reporting_) return Child::None;
  const auto length = static_cast<std::size_t>(Pos() - markupAt);
  const std::string_view seen(p_ - length, length);
  if (std::string_view("<!--").starts_with(seen) || std::string_view("<![CDATA[").starts_with(seen)) return Child::None;
  p_ -= length;
  return Child::Element;
}

// An element, which shows at the first byte that ends its name. Where windows are reported the
// bytes up to it are read here, as a reader that tells the kind before handing over reads them,
// and the input that ends first ends the content; elsewhere the element's own start tag finds it.
KORVANE_ALWAYS_INLINE bool TReader::ElementAhead() { return !reporting_ || ElementAheadWhileReporting(); }

bool TReader::ElementAheadWhileReporting() {
  mark_ = p_++;
  const bool found = StopAhead();
  p_ = found ? mark_ : lim_;
  mark_ = nullptr;
  return found;
}

// "</" prefix ":" name ">", read through its ">"; each colon makes what came before it the
// prefix. The name is read where it lies (mark_ keeps it), and gathered only behind a prefix.
// Empty when the input ends inside it.
KORVANE_ALWAYS_INLINE std::string_view TReader::ReadEndTag() {
  p_ += 2;
  mark_ = p_;
  bool prefixed = false;
  for (;;) {
    p_ = xmldetail::FindEither(p_, lim_, '>', ':');
    if (p_ == lim_) {
      if (!More()) {
        mark_ = nullptr;
        return {};
      }
      continue;
    }
    if (*p_ == '>') break;
    prefix_.assign(mark_, p_);
    prefixed = true;
    mark_ = ++p_;
  }
  std::string_view endName;
  if (prefixed && !prefix_.empty()) {
    endText_.assign(prefix_);
    endText_ += ':';
    endText_.append(mark_, p_);
    endName = endText_;
  } else {
    endName = std::string_view(mark_, static_cast<std::size_t>(p_ - mark_));
  }
  ++p_;
  mark_ = nullptr;
  return endName;
}

void TReader::ReadTree(TSimpleXMLElemClassic* top, TSimpleXMLElems* topList, TSimpleXML* document,
                       std::string* listEnd) {
  const bool reports = document != nullptr;
  TSimpleXMLElem* const root = top != nullptr ? top : topList->Parent();
  TSimpleXML* const owner = root != nullptr ? root->OwnerDocument() : nullptr;
  // Every element read here descends from root, and a child is made in its parent's arena, as
  // the parent's child list would make it.
  TXmlArena* const arena = root != nullptr ? root->Arena() : nullptr;
  std::vector<Frame> stack;
  std::string topName;
  std::string topPrefix;
  std::string_view endName;
  TTagName tag;
  std::int64_t endAt = 0;

  // The entry point's own element completes: its name, value and prefix, then the events.
  auto completeTop = [&](std::string_view value) {
    top->SetName(topName);
    top->SetValue(value);
    top->SetPrefix(topPrefix);
    if (document != nullptr) {
      document->NotifyTagParsed(topName);
      document->NotifyValueParsed(topName, top->Value());
    }
  };
  // The elements above the bottom and their children (see Frame).
  TGathered gathered;
  auto atBottom = [&](const Frame& frame) KORVANE_INLINE_LAMBDA { return &frame == &stack.front(); };
  auto childCount = [&](const Frame& frame) KORVANE_INLINE_LAMBDA -> std::size_t {
    if (!atBottom(frame)) return gathered.Size() - frame.firstGathered;
    return frame.list != nullptr ? static_cast<std::size_t>(frame.list->Count()) : 0;
  };
  // The parent of the innermost element's children.
  auto parentOf = [&](const Frame& frame) KORVANE_INLINE_LAMBDA -> TSimpleXMLElem* {
    return frame.element != nullptr ? frame.element : topList->Parent();
  };
  // Adds a completed child to the innermost element. Only the entry point's own list is in a
  // tree that others can walk; the children above it belong to elements still being read.
  auto addTo = [&](Frame& frame, std::unique_ptr<TSimpleXMLElem>&& child) KORVANE_INLINE_LAMBDA {
    if (!atBottom(frame)) {
      gathered.Push(std::move(child));
      return;
    }
    if (frame.list == nullptr) frame.list = &frame.element->Children();
    frame.list->AddParsed(std::move(child));
  };
  auto addText = [&](Frame& frame, std::string_view text) {
    auto child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemText>(arena, parentOf(frame));
    child->SetValue(text);
    addTo(frame, std::move(child));
  };
  // The text of the innermost element while it is pending (see Frame): at most one is at a time.
  std::string_view pendingText;
  auto flushText = [&](Frame& frame) {
    if (frame.textPending) {
      frame.textPending = false;
      addText(frame, pendingText);
    }
  };
  // Back at the level of the entry point's content after a nested construct: a fresh window.
  auto backAtBottom = [&] {
    if (stack.size() == 1) EnterReporting(reports);
  };

  if (top != nullptr) {
    const TagEnd end = ReadStartTag(*top, tag, false, reports);
    topName.assign(tag.name);
    topPrefix.assign(tag.prefix);
    if (end != TagEnd::Open) {
      completeTop({});
      return;
    }
    Frame& frame = stack.emplace_back();
    frame.element = top;
    if (TSimpleXMLElems* children = top->ChildrenIfAny()) {
      children->Clear();
      frame.list = children;
    }
  } else {
    topList->Clear();
    Frame& frame = stack.emplace_back();
    frame.list = topList;
  }
  EnterReporting(reports);

  for (;;) {
    Frame& frame = stack.back();
    const Child kind = NextChild(endName, endAt);
    if (kind == Child::None) {
      if (frame.element == nullptr) {  // the entry point's child list ends
        topList->ShrinkToFit();
        listEnd->assign(endName);
        return;
      }
      TSimpleXMLElemClassic& element = *frame.element;
      const bool isTop = atBottom(frame) && top != nullptr;
      const std::string_view name = isTop ? std::string_view(topName) : element.Name();
      const std::string_view prefix = isTop ? std::string_view(topPrefix) : element.Prefix();
      if (!EndTagMatches(endName, name, prefix)) {
        // The text read so far is a child, as any completed child is.
        flushText(frame);
        Fail(message::WrongEndTag(FullName(name, prefix), endName), endAt);
      }
      // A lone text is the element's value.
      std::string_view value;
      if (frame.textPending) {
        value = pendingText;
      } else if (childCount(frame) == 1) {
        TSimpleXMLElem* only = isTop ? frame.list->Item(0) : gathered.Back();
        if (const auto* text = dynamic_cast<TSimpleXMLElemText*>(only)) {
          scratch_.assign(text->Value());
          value = scratch_;
          if (isTop)
            frame.list->Clear();
          else
            gathered.TakeBack().reset();
        }
      }
      if (isTop) {
        if (frame.list != nullptr) frame.list->ShrinkToFit();
        completeTop(value);
        return;
      }
      if (gathered.Size() > frame.firstGathered) {
        element.AdoptParsedChildren(gathered.From(frame.firstGathered));
        gathered.Forget(frame.firstGathered);
      }
      element.SetValue(value);
      stack.pop_back();
      // It waits among its siblings in gathered, unless its parent is the bottom element.
      if (atBottom(stack.back())) addTo(stack.back(), gathered.TakeBack());
      backAtBottom();
      continue;
    }

    const bool bottom = atBottom(frame);
    if (bottom) EnterReporting(false);
    if (kind == Child::Text) {
      const bool alone = !frame.textPending && childCount(frame) == 0 && frame.element != nullptr;
      if (!alone) flushText(frame);
      const std::string_view text = ReadContentText(owner);
      if (alone) {
        frame.textPending = true;
        pendingText = text;
      } else {
        addText(frame, text);
      }
    } else if (kind == Child::Comment || kind == Child::CData) {
      flushText(frame);
      std::unique_ptr<TSimpleXMLElem> child;
      std::string text;
      if (kind == Child::Comment) {
        child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemComment>(arena, parentOf(frame));
        ReadCommentBody(text);
      } else {
        child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemCData>(arena, parentOf(frame));
        ReadCDataBody(text);
      }
      child->SetValue(text);
      addTo(frame, std::move(child));
    } else {  // an ordinary element
      flushText(frame);
      std::unique_ptr<TSimpleXMLElemClassic> child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemClassic>(arena, parentOf(frame));
      const TagEnd end = ReadStartTag(*child, tag, true, false);
      if (end == TagEnd::NoTag) continue;  // the input ended: so does the content
      child->SetName(tag.name);
      child->SetPrefix(tag.prefix);
      if (end == TagEnd::Open) {
        Frame& open = stack.emplace_back();
        open.element = gathered.Push(std::move(child));
        open.firstGathered = gathered.Size();
        continue;
      }
      addTo(frame, std::move(child));
    }
    if (bottom) EnterReporting(reports);
  }
}

namespace {

// Whether owner leaves texts without references as they are: a plain document with no handler
// (or no document at all).
bool KeepsPlainTexts(const TSimpleXML* owner) {
  return owner == nullptr || (!owner->OnDecodeValue() && IsOwnDocument(*owner));
}

}  // namespace

KORVANE_ALWAYS_INLINE std::string_view TReader::ReadContentText(TSimpleXML* owner) {
  bool pair = false;
  bool ampersand = false;
  const char* const stop = xmldetail::FindTextEnd(p_, lim_, pair, ampersand);
  // A text that lies in memory whole, with no two spaces in a row, is used where it lies,
  // uncopied; most have nothing to decode either.
  if (!pair && stop != lim_ && inMemory_) {
    const std::string_view text(p_, static_cast<std::size_t>(stop - p_));
    p_ = stop;
    if (!ampersand && KeepsPlainTexts(owner)) return text;
    return DecodedText(owner, text, ampersand);
  }
  return ReadTextAfterScan(owner, stop, pair, ampersand);
}

std::string_view TReader::ReadDecodedText(TSimpleXML* owner) { return ReadContentText(owner); }

std::string_view TReader::ReadTextAfterScan(TSimpleXML* owner, const char* stop, bool pair, bool ampersand) {
  bool reference = false;
  const std::string_view text = ReadTextRun(stop, pair, ampersand, reference);
  return DecodedText(owner, text, reference);
}

std::string_view TReader::DecodedText(TSimpleXML* owner, std::string_view text, bool reference) {
  if (owner == nullptr || (!reference && KeepsPlainTexts(owner))) return text;
  if (text.data() != scratch_.data()) scratch_.assign(text);
  Decode(*owner, scratch_);
  return scratch_;
}

std::string_view TReader::ReadTextRun(const char* stop, bool pair, bool ampersand, bool& reference) {
  std::string& text = scratch_;
  text.clear();
  reference = false;
  bool afterSpace = false;  // the last byte taken was a space
  for (;;) {
    const char* const begin = p_;
    reference = reference || ampersand;
    const bool hit = stop != lim_;
    const std::string_view run(begin, static_cast<std::size_t>(stop - begin));
    // A run of spaces becomes one space. Most texts hold no two spaces in a row: they are taken
    // whole.
    std::size_t from = afterSpace && !run.empty() && run[0] == ' ' ? 0 : pair ? run.find("  ") : std::string_view::npos;
    if (from == std::string_view::npos) {
      text.append(run);
    } else {
      if (from > 0) afterSpace = false;  // the byte before the first pair is no space
      const char* copied = begin;
      for (const char* q = begin + from; q != stop;) {
        if (*q != ' ') {
          afterSpace = false;
          ++q;
        } else if (!afterSpace) {
          afterSpace = true;
          ++q;
        } else {
          text.append(copied, q);
          while (q != stop && *q == ' ') ++q;
          copied = q;
        }
      }
      text.append(copied, stop);
    }
    if (!run.empty()) afterSpace = run.back() == ' ';
    p_ = stop;
    if (hit || !More()) return text;
    stop = xmldetail::FindTextEnd(p_, lim_, pair, ampersand);
  }
}

void TReader::ReadPropsHere(TSimpleXMLProps& props) {
  props.Clear();
  TSimpleXML* const owner = props.OwnerDocument();
  std::string prefix;
  std::string value;
  for (;;) {
    // Between attributes.
    if (!Skip(ccSpace)) return;
    char c = *p_;
    if (c == '/' || c == '>' || c == '?') return;  // left for the tag's own reader
    if (!Is(c, ccAttrName)) FailAt(message::UnexpectedInProperty(c));
    std::string attributeName;
    prefix.clear();
    // The name, with each colon making what came before it the prefix.
    for (;;) {
      const char* run = p_;
      while (p_ != lim_ && Is(*p_, ccAttrName)) ++p_;
      attributeName.append(run, p_);
      if (p_ == lim_) {
        if (!More()) return;
        continue;
      }
      if (*p_ != ':') break;
      prefix = std::move(attributeName);
      attributeName.clear();
      ++p_;
    }
    c = *p_;
    if (IsSpace(c)) {
      if (!Skip(ccSpace)) return;
      c = *p_;
    }
    if (c != '=') FailAt(message::UnexpectedInProperty(c));
    ++p_;
    if (!Skip(ccSpace)) return;
    c = *p_;
    if (c != '"' && c != '\'') FailAt(message::ExpectedQuote(c));
    ++p_;
    // The value runs to the same quote; "<", ">" and line breaks are part of it.
    value.clear();
    mark_ = nullptr;
    for (;;) {
      const char* run = p_;
      const void* hit = std::memchr(p_, c, static_cast<std::size_t>(lim_ - p_));
      p_ = hit != nullptr ? static_cast<const char*>(hit) : lim_;
      value.append(run, p_);
      if (hit != nullptr) break;
      if (!More()) return;  // an unclosed value is dropped
    }
    ++p_;
    if (owner != nullptr) Decode(*owner, value);
    TSimpleXMLProp& prop = props.Add(attributeName, {});
    prop.SetValue(std::move(value));
    prop.SetPrefix(prefix);
    value = std::string();
  }
}

void TReader::ReadElement(TSimpleXMLElemClassic& element, TSimpleXML* document) {
  ReadTree(&element, nullptr, document, nullptr);
}

std::string TReader::ReadChildren(TSimpleXMLElems& list, TSimpleXML* document) {
  std::string endName;
  ReadTree(nullptr, &list, document, &endName);
  return endName;
}

void TReader::ReadProps(TSimpleXMLProps& props) {
  EnterReporting(false);
  ReadPropsHere(props);
}

}  // namespace korvane::xmldetail

namespace korvane {

void TSimpleXMLElemClassic::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadElement(*this, Document);
  reader.Finish();
}

std::string TSimpleXMLElems::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  std::string endName = reader.ReadChildren(*this, Document);
  reader.Finish();
  return endName;
}

void TSimpleXMLProps::ReadFromStream(TStream& Stream) {
  xmldetail::TReader reader(Stream, nullptr);
  reader.ReadProps(*this);
  reader.Finish();
}

}  // namespace korvane
