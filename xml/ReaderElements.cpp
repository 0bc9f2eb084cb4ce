// The element grammar: ordinary elements with their start tags, attribute lists and content, read
// with an explicit stack of the elements still open, one named step per construct, and the child
// list and attribute list entry points.

#include "platform/Inline.h"
#include "platform/Text.h"
#include "xml/Reader.h"
#include "xml/ReaderErrors.h"

#include <cstring>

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

}  // namespace

enum class TReader::TagEnd : std::uint8_t {
  Open,        // ">": content follows
  SelfClosed,  // "/>"
  EndOfInput,  // the input ended inside the start tag
  NoTag,       // a child's "<" that the input ends before it could tell an element
};

// --- start tags

// A start tag's name as it is read: the characters since "<" or the last colon lie from mark_ to
// p_; once attributes have been read in between (and bytes may have been fetched), they are
// gathered in name_ instead.
struct TReader::TNameSoFar {
  bool gathered = false;
  bool hasPrefix = false;
  bool started = false;   // a byte of the name has come
  bool stopSeen = false;  // a byte that ends a name (space, ':', '>' or '/') has come
};

KORVANE_ALWAYS_INLINE std::string_view TReader::NamePart(const TNameSoFar& name) const {
  return name.gathered ? std::string_view(name_) : std::string_view(mark_, static_cast<std::size_t>(p_ - mark_));
}

// Reads "<", the name and the attributes up to and including "/>" or ">". The name and the
// prefix go to tag; they stay valid until more bytes are fetched. A child (asChild) is one only
// once a byte that ends a name (space, ':', '>' or '/') has come; before the input ends without
// one it is NoTag. reports: the level reports windows (the entry point's own element with its
// document).
KORVANE_ALWAYS_INLINE TReader::TagEnd TReader::ReadStartTag(TSimpleXMLElemClassic& element, TTagName& tag, bool asChild,
                                                            bool reports) {
  tag = {};
  if (!Available()) return TagEnd::EndOfInput;
  if (*p_ != '<') FailAt(message::ExpectedTagStart(*p_));
  ++p_;
  mark_ = p_;
  TNameSoFar name;
  for (;;) {
    const char* run = p_;
    p_ = xmldetail::FindNameEnd(p_, lim_);
    if (p_ != run) {
      name.started = true;
      if (name.gathered) name_.append(run, p_);
    }
    if (p_ == lim_) {
      if (!More()) return CutStartTag(tag, name, asChild);
      continue;
    }
    const char c = *p_;
    if (c == '/' || c == '>') return EndStartTag(tag, name);
    if (c == ':') {
      TakeTagPrefix(name);
    } else if (!ReadTagProps(element, name, asChild, reports)) {  // white space
      return CutStartTag(tag, name, asChild);
    }
  }
}

// A colon in the name: what came before it is the prefix, and the name starts again after it.
KORVANE_ALWAYS_INLINE void TReader::TakeTagPrefix(TNameSoFar& name) {
  name.stopSeen = true;
  prefix_.assign(NamePart(name));
  name.hasPrefix = true;
  name.gathered = false;
  mark_ = ++p_;
}

// White space after the name: the attributes follow, and the name so far is gathered. False
// when the white space is a child's tab or line break that no byte ending a name follows before
// the end of the input (see StopAhead).
KORVANE_ALWAYS_INLINE bool TReader::ReadTagProps(TSimpleXMLElemClassic& element, TNameSoFar& name, bool asChild,
                                                 bool reports) {
  if (asChild && !name.stopSeen && *p_ != ' ' && !StopAhead()) return false;
  name.stopSeen = true;
  if (!name.started) FailAt(message::NoTagName());
  if (!name.gathered) {
    name_.assign(NamePart(name));
    name.gathered = true;
  }
  ++p_;
  mark_ = nullptr;
  EnterReporting(false);
  ReadPropsHere(element.Props());
  EnterReporting(reports);
  mark_ = p_;
  return true;
}

// '>' or "/>" ends the start tag.
KORVANE_ALWAYS_INLINE TReader::TagEnd TReader::EndStartTag(TTagName& tag, TNameSoFar name) {
  if (name.hasPrefix) tag.prefix = prefix_;
  if (*p_ == '>') {
    tag.name = NamePart(name);
    ++p_;
    mark_ = nullptr;
    return TagEnd::Open;
  }
  // The name stays at hand (mark_ keeps it, wherever the bytes move) while the next byte is
  // fetched.
  const std::size_t length = static_cast<std::size_t>(p_ - mark_);
  ++p_;
  const bool more = Available();
  tag.name = name.gathered ? std::string_view(name_) : std::string_view(mark_, length);
  mark_ = nullptr;
  if (!more) return TagEnd::EndOfInput;
  if (*p_ != '>') FailAt(message::ExpectedTagEnd(*p_));
  ++p_;
  return TagEnd::SelfClosed;
}

// The input ended inside the start tag. The name never ended, but a prefix before a colon did:
// it is the element's.
TReader::TagEnd TReader::CutStartTag(TTagName& tag, TNameSoFar name, bool asChild) {
  mark_ = nullptr;
  if (name.hasPrefix) tag.prefix = prefix_;
  return asChild && !name.stopSeen ? TagEnd::NoTag : TagEnd::EndOfInput;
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
  if (!SkipSpace()) {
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

// --- the tree

void TReader::ReadTree(TSimpleXMLElemClassic* top, TSimpleXMLElems* topList, TSimpleXML* document,
                       std::string* listEnd) {
  top_ = top;
  topList_ = topList;
  document_ = document;
  reports_ = document != nullptr;
  TSimpleXMLElem* const root = top != nullptr ? top : topList->Parent();
  owner_ = root != nullptr ? root->OwnerDocument() : nullptr;
  arena_ = root != nullptr ? root->Arena() : nullptr;
  if (!OpenTop()) return;
  for (;;) {
    TFrame& frame = stack_.back();
    std::string_view endName;
    std::int64_t endAt = 0;
    const Child kind = NextChild(endName, endAt);
    if (kind == Child::None) {
      if (CloseElement(frame, endName, endAt, listEnd)) return;
      continue;
    }
    // A child of the entry point's own level is read at a level that reports nothing; the
    // level's windows begin afresh after it, or after its end tag when it opens.
    const bool bottom = AtBottom(frame);
    if (bottom) EnterReporting(false);
    if (kind == Child::Text) {
      ReadChildText(frame);
    } else if (kind == Child::Comment || kind == Child::CData) {
      ReadChildCharacterData(frame, kind);
    } else if (!ReadChildElement(frame)) {
      continue;  // it opened (the reading goes on inside it), or the input ended before its name did
    }
    if (bottom) EnterReporting(reports_);
  }
}

// The bottom of the stack: the entry point's own element, whose start tag is read here, or its
// child list. False when the element ends with its start tag.
bool TReader::OpenTop() {
  if (top_ != nullptr) {
    TTagName tag;
    const TagEnd end = ReadStartTag(*top_, tag, false, reports_);
    topName_.assign(tag.name);
    topPrefix_.assign(tag.prefix);
    if (end != TagEnd::Open) {
      CompleteTop({});
      return false;
    }
    TFrame& frame = stack_.emplace_back();
    frame.element = top_;
    if (TSimpleXMLElems* children = top_->ChildrenIfAny()) {
      children->Clear();
      frame.list = children;
    }
  } else {
    topList_->Clear();
    stack_.emplace_back().list = topList_;
  }
  EnterReporting(reports_);
  return true;
}

// A run of character data: an element's first content waits as its pending text, as it may be
// its value; any other text is a child.
KORVANE_ALWAYS_INLINE void TReader::ReadChildText(TFrame& frame) {
  const bool alone = !frame.textPending && ChildCount(frame) == 0 && frame.element != nullptr;
  if (!alone) FlushText(frame);
  const std::string_view text = ReadTextRun(owner_);
  if (alone) {
    frame.textPending = true;
    pendingText_ = text;
  } else {
    AddText(frame, text);
  }
}

void TReader::ReadChildCharacterData(TFrame& frame, Child kind) {
  FlushText(frame);
  std::unique_ptr<TSimpleXMLElem> child;
  std::string text;
  if (kind == Child::Comment) {
    child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemComment>(arena_, ParentOf(frame));
    ReadCommentBody(text);
  } else {
    child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemCData>(arena_, ParentOf(frame));
    ReadCDataBody(text);
  }
  child->SetValue(text);
  AddChild(frame, std::move(child));
}

// A child element: its start tag, then, unless it closes itself, its content on a frame of its
// own (frame is no longer valid then).
KORVANE_ALWAYS_INLINE bool TReader::ReadChildElement(TFrame& frame) {
  FlushText(frame);
  std::unique_ptr<TSimpleXMLElemClassic> child =
      TSimpleXMLElem::MakeForTree<TSimpleXMLElemClassic>(arena_, ParentOf(frame));
  TTagName tag;
  const TagEnd end = ReadStartTag(*child, tag, true, false);
  if (end == TagEnd::NoTag) return false;  // the input ended: so does the content
  child->SetName(tag.name);
  child->SetPrefix(tag.prefix);
  if (end == TagEnd::Open) {
    TFrame& open = stack_.emplace_back();
    open.element = gathered_.Push(std::move(child));
    open.firstGathered = gathered_.Size();
    return false;
  }
  AddChild(frame, std::move(child));
  return true;
}

// An end tag, or the end of the input, closes the innermost element: a lone text is its value,
// and an element above the bottom gets its children in a list made to fit them, then waits
// among its siblings (unless its parent is the bottom element). True when that ends the reading:
// the entry point's own element or its child list is complete.
KORVANE_ALWAYS_INLINE bool TReader::CloseElement(TFrame& frame, std::string_view endName, std::int64_t endAt,
                                                 std::string* listEnd) {
  if (frame.element == nullptr) {  // the entry point's child list ends
    topList_->ShrinkToFit();
    listEnd->assign(endName);
    return true;
  }
  TSimpleXMLElemClassic& element = *frame.element;
  const bool isTop = frame.element == top_;  // the entry point's own element
  const std::string_view name = isTop ? std::string_view(topName_) : element.Name();
  const std::string_view prefix = isTop ? std::string_view(topPrefix_) : element.Prefix();
  if (!EndTagMatches(endName, name, prefix)) {
    FlushText(frame);  // the text read so far is a child, as any completed child is
    Fail(message::WrongEndTag(FullName(name, prefix), endName), endAt);
  }
  std::string_view value;
  if (frame.textPending) {
    value = pendingText_;
  } else if (ChildCount(frame) == 1) {
    TSimpleXMLElem* only = isTop ? frame.list->Item(0) : gathered_.Back();
    if (const auto* text = dynamic_cast<TSimpleXMLElemText*>(only)) {
      scratch_.assign(text->Value());
      value = scratch_;
      if (isTop)
        frame.list->Clear();
      else
        gathered_.TakeBack().reset();
    }
  }
  if (isTop) {
    if (frame.list != nullptr) frame.list->ShrinkToFit();
    CompleteTop(value);
    return true;
  }
  if (gathered_.Size() > frame.firstGathered) {
    element.AdoptParsedChildren(gathered_.From(frame.firstGathered));
    gathered_.Forget(frame.firstGathered);
  }
  element.SetValue(value);
  stack_.pop_back();
  if (AtBottom(stack_.back())) {
    AddChild(stack_.back(), gathered_.TakeBack());
    EnterReporting(reports_);  // back at the entry point's level: a fresh window
  }
  return false;
}

// The entry point's own element completes: its name, value and prefix, then the events.
void TReader::CompleteTop(std::string_view value) {
  top_->SetName(topName_);
  top_->SetValue(value);
  top_->SetPrefix(topPrefix_);
  if (reports_) {
    document_->NotifyTagParsed(topName_);
    document_->NotifyValueParsed(topName_, top_->Value());
  }
}

KORVANE_ALWAYS_INLINE std::size_t TReader::ChildCount(const TFrame& frame) const {
  if (!AtBottom(frame)) return gathered_.Size() - frame.firstGathered;
  return frame.list != nullptr ? static_cast<std::size_t>(frame.list->Count()) : 0;
}

// Adds a completed child to the frame's element. Only the entry point's own list is in a tree
// that others can walk; the children above it belong to elements still being read.
KORVANE_ALWAYS_INLINE void TReader::AddChild(TFrame& frame, std::unique_ptr<TSimpleXMLElem>&& child) {
  if (!AtBottom(frame)) {
    gathered_.Push(std::move(child));
    return;
  }
  if (frame.list == nullptr) frame.list = &frame.element->Children();
  frame.list->AddParsed(std::move(child));
}

void TReader::AddText(TFrame& frame, std::string_view text) {
  auto child = TSimpleXMLElem::MakeForTree<TSimpleXMLElemText>(arena_, ParentOf(frame));
  child->SetValue(text);
  AddChild(frame, std::move(child));
}

KORVANE_ALWAYS_INLINE void TReader::FlushText(TFrame& frame) {
  if (frame.textPending) {
    frame.textPending = false;
    AddText(frame, pendingText_);
  }
}

// --- attributes

void TReader::ReadPropsHere(TSimpleXMLProps& props) {
  props.Clear();
  TSimpleXML* const owner = props.OwnerDocument();
  std::string name;
  std::string prefix;
  std::string value;
  for (;;) {
    // Between attributes.
    if (!SkipSpace()) return;
    const char c = *p_;
    if (c == '/' || c == '>' || c == '?') return;  // left for the tag's own reader
    if (!Is(c, ccAttrName)) FailAt(message::UnexpectedInProperty(c));
    // An attribute that the input cuts off is dropped.
    if (!ReadAttrName(name, prefix) || !ReadAttrEquals() || !ReadAttrValue(value)) return;
    if (owner != nullptr) Decode(*owner, value);
    TSimpleXMLProp& prop = props.Add(name, {});
    prop.SetValue(std::move(value));
    prop.SetPrefix(prefix);
    value = std::string();
  }
}

// The name, with each colon making what came before it the prefix; false when the input ends.
bool TReader::ReadAttrName(std::string& name, std::string& prefix) {
  name.clear();
  prefix.clear();
  for (;;) {
    const char* run = p_;
    while (p_ != lim_ && Is(*p_, ccAttrName)) ++p_;
    name.append(run, p_);
    if (p_ == lim_) {
      if (!More()) return false;
      continue;
    }
    if (*p_ != ':') return true;
    prefix = std::move(name);
    name.clear();
    ++p_;
  }
}

// From the end of the name over '=' to the opening quote; false when the input ends.
bool TReader::ReadAttrEquals() {
  char c = *p_;
  if (IsSpace(c)) {
    if (!SkipSpace()) return false;
    c = *p_;
  }
  if (c != '=') FailAt(message::UnexpectedInProperty(c));
  ++p_;
  if (!SkipSpace()) return false;
  c = *p_;
  if (c != '"' && c != '\'') FailAt(message::ExpectedQuote(c));
  return true;
}

// The value runs from the quote to the same quote; "<", ">" and line breaks are part of it. False
// when the input ends first.
bool TReader::ReadAttrValue(std::string& value) {
  const char quote = *p_++;
  value.clear();
  if (!TakeUntil(quote, value)) return false;
  ++p_;
  return true;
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
