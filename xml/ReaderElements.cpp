// Readers of the ordinary element, its child list and its attribute list.

#include "platform/Text.h"
#include "xml/ReaderFrame.h"

#include <cstring>
#include <optional>

namespace korvane {

using xmlread::ccAttrName;
using xmlread::ccSpace;
using xmlread::ccTagName;
using xmlread::IsWhitespace;
using xmlread::TScanFrame;

// The ordinary element reader and the child list reader call each other once per nesting
// level. Only what must outlive a nested call stays in their frames; the scanning happens in
// helpers whose frames are gone before the next level starts.
namespace {

enum class TagEnd : std::uint8_t { EndOfInput, SelfClosed, Open };

// What an element reader keeps while its children are read.
struct TStartTag {
  std::string name;     // set once the start tag ends
  std::string prefix;   // the text before the last colon
  std::string endName;  // the name in the end tag
  // The decoded text while it is the only child; held only while no other element is read.
  std::optional<xmlread::TScratchText> text;
  TagEnd end = TagEnd::EndOfInput;
  bool textOnly = false;
};

// ReadStartTag for a plain start tag over the bytes of a stream that holds them in memory when
// no progress is reported; false, touching nothing, for anything else.
bool ReadStartTagInPlace(TStream& stream, const TSimpleXML* document, TStartTag& tag);

// Reads "<", the name and the attributes, up to and including the "/>" or ">".
[[gnu::noinline]] void ReadStartTag(TSimpleXMLElemClassic& element, TStream& stream, TSimpleXML* document,
                                    TStartTag& tag) {
  if (ReadStartTagInPlace(stream, document, tag)) return;
  TScanFrame frame(stream, document);
  enum { sOpen, sName, sSlash, sDone } state = sOpen;
  std::string text;  // name characters since "<" or the last colon
  bool nameStarted = false;
  char c = 0;
  while (state != sDone && frame.Next(c)) {
    switch (state) {
      case sOpen:
        if (c != '<')
          element.RaiseErrorFmt("Invalid XML Element: Expected beginning of tag but \"%s\" found", {c});
        state = sName;
        break;
      case sName:
        if (xmlread::Is(c, ccTagName)) {
          text += c;
          frame.TakeWhile(ccTagName, &text);
          nameStarted = true;
        } else if (IsWhitespace(c)) {
          if (!nameStarted) element.RaiseError("Invalid XML Element: malformed tag found (no valid name)");
          element.Props().ReadFromStream(frame.HandOver(0));
          frame.Resume();
        } else if (c == '/') {
          tag.name = text;
          state = sSlash;
        } else if (c == ':') {
          tag.prefix = std::move(text);
          text.clear();
        } else {  // '>'
          tag.name = std::move(text);
          tag.end = TagEnd::Open;
          state = sDone;
        }
        break;
      case sSlash:
        if (c != '>') element.RaiseErrorFmt("Invalid XML Element: Expected end of tag but \"%s\" found", {c});
        tag.end = TagEnd::SelfClosed;
        state = sDone;
        break;
      case sDone:
        break;
    }
  }
  frame.Finish();
}

void AddText(TSimpleXMLElemClassic& element, std::string_view text) {
  TSimpleXMLElems& children = element.Children();
  auto child = children.MakeElement<TSimpleXMLElemText>();
  child->SetValue(text);
  children.AddParsed(std::move(child));
}

// After the children: the end tag must match; a single text child becomes the value.
[[gnu::noinline]] void CompleteElement(TSimpleXMLElemClassic& element, TSimpleXML* document, TStartTag& tag) {
  std::string_view value;
  if (tag.end == TagEnd::Open) {
    bool matches = tag.prefix.empty()
                       ? SameText(tag.endName, tag.name)
                       : tag.endName.size() == tag.prefix.size() + 1 + tag.name.size() &&
                             SameText(std::string_view(tag.endName).substr(0, tag.prefix.size()), tag.prefix) &&
                             tag.endName[tag.prefix.size()] == ':' &&
                             SameText(std::string_view(tag.endName).substr(tag.prefix.size() + 1), tag.name);
    if (!matches) {
      std::string expected = tag.prefix.empty() ? tag.name : tag.prefix + ":" + tag.name;
      // The text read so far is a child, as any completed child is.
      if (tag.textOnly) AddText(element, **tag.text);
      element.RaiseErrorFmt("Invalid XML Element: Erroneous end of tag, expecting </%s> but </%s> found",
                            {expected, tag.endName});
    }
    if (tag.textOnly) {
      value = **tag.text;
    } else if (TSimpleXMLElems* children = element.ChildrenIfAny(); children && children->Count() == 1) {
      if (auto* only = dynamic_cast<TSimpleXMLElemText*>(children->Item(0))) {
        tag.text.emplace();
        (*tag.text)->assign(only->Value());
        value = **tag.text;
        children->Clear();
      }
    }
    if (TSimpleXMLElems* children = element.ChildrenIfAny()) children->ShrinkToFit();
  }
  element.SetName(tag.name);
  element.SetValue(value);
  element.SetPrefix(tag.prefix);
  if (document) {
    document->NotifyTagParsed(tag.name);
    document->NotifyValueParsed(tag.name, element.Value());
  }
}

// Element: an ordinary element already found not to be a plain leaf, so no use trying again.
enum class ChildKind : std::uint8_t { None, Text, Classic, Element, Comment, CData };

// The document of the elements of list.
TSimpleXML* OwnerOf(const TSimpleXMLElems& list) {
  const TSimpleXMLElem* parent = list.Parent();
  return parent != nullptr ? parent->OwnerDocument() : nullptr;
}

// A stream's bytes when it holds them in memory: a reader may walk them where they lie.
struct TInPlace {
  const char* begin = nullptr;
  const char* end = nullptr;
  const char* at = nullptr;  // the stream's position

  // False when the stream hides its bytes (or stands outside them).
  bool Bind(const TStream& stream) {
    const std::string_view all = stream.Contents();
    const std::int64_t position = stream.Position();
    if (all.data() == nullptr || position < 0 || position > static_cast<std::int64_t>(all.size())) return false;
    begin = all.data();
    end = begin + all.size();
    at = begin + position;
    return true;
  }
  std::int64_t Offset(const char* p) const { return p - begin; }
};

// A plain start tag: "<name>" or "<name/>", the name not empty and with no prefix.
struct TPlainTag {
  std::string_view name;
  bool selfClosed = false;
  const char* after = nullptr;  // the byte after its ">"
};

// The plain start tag at p, or nothing when the bytes from p hold anything else.
std::optional<TPlainTag> PlainStartTagAt(const char* p, const char* end) {
  if (p == end || *p != '<') return std::nullopt;
  const char* const nameBegin = ++p;
  while (p != end && xmlread::Is(*p, ccTagName)) ++p;
  if (p == nameBegin || p == end) return std::nullopt;
  TPlainTag tag;
  tag.name = std::string_view(nameBegin, static_cast<std::size_t>(p - nameBegin));
  if (*p == '/') {
    if (++p == end || *p != '>') return std::nullopt;
    tag.selfClosed = true;
  } else if (*p != '>') {
    return std::nullopt;  // attributes or a prefix
  }
  tag.after = p + 1;
  return tag;
}

bool ReadStartTagInPlace(TStream& stream, const TSimpleXML* document, TStartTag& tag) {
  if (document != nullptr && document->OnLoadProgress()) return false;
  TInPlace bytes;
  if (!bytes.Bind(stream)) return false;
  const std::optional<TPlainTag> plain = PlainStartTagAt(bytes.at, bytes.end);
  if (!plain) return false;
  tag.name.assign(plain->name);
  tag.end = plain->selfClosed ? TagEnd::SelfClosed : TagEnd::Open;
  stream.Seek(bytes.Offset(plain->after));
  return true;
}

// The commonest child: "<name>text</name>", "<name></name>" or "<name/>", with no attributes,
// no prefix and nothing nested, read at p (its "<") in one pass over the bytes. It reads what
// the element reader would, adds the element to list and returns the end of the element; on any
// other shape it touches nothing and returns null, and the element reader takes the child.
// owner: the OwnerDocument of the list's elements. Should decoding the text fail, the stream is
// left where the element reader leaves it.
[[gnu::noinline]] const char* ReadLeafAt(const TInPlace& bytes, const char* p, TStream& stream,
                                         TSimpleXMLElems& list, TSimpleXML* owner) {
  if (xmlread::activeElementReaders >= xmlread::MaxDepth) return nullptr;  // the element reader refuses it
  const char* const end = bytes.end;
  const std::optional<TPlainTag> tag = PlainStartTagAt(p, end);
  if (!tag) return nullptr;
  const std::string_view name = tag->name;
  p = tag->after;
  const char* textBegin = nullptr;  // the text, when there is one
  const char* textEnd = nullptr;
  bool spaceRun = false;  // the text holds two spaces in a row
  if (!tag->selfClosed) {
    while (p != end && IsWhitespace(*p)) ++p;
    if (p != end && *p != '<') {
      textBegin = p;
      // Most texts are short and hold no run of spaces: one pass finds their end and tells.
      char before = 0;
      while (p != end && *p != '<') {
        spaceRun |= before == ' ' && *p == ' ';
        before = *p++;
      }
      if (p == end) return nullptr;
      textEnd = p;
    }
    // Then exactly the end tag "</name>".
    if (end - p < static_cast<std::ptrdiff_t>(name.size() + 3) || p[1] != '/' ||
        std::memcmp(p + 2, name.data(), name.size()) != 0 || p[2 + name.size()] != '>')
      return nullptr;
    p += name.size() + 3;
  }

  std::unique_ptr<TSimpleXMLElemClassic> element = list.MakeElement<TSimpleXMLElemClassic>();
  if (textBegin != nullptr) {
    xmlread::TScratchText text;
    const std::string_view raw(textBegin, static_cast<std::size_t>(textEnd - textBegin));
    if (spaceRun)
      xmlread::CollapseSpaces(raw, *text);
    else
      text->assign(raw);
    if (owner != nullptr) {
      stream.Seek(bytes.Offset(textEnd));
      owner->DecodeValue(*text);
    }
    element->SetValue(*text);
  }
  element->SetName(name);
  list.AddParsed(std::move(element));
  return p;
}

// Where the leaves read in place go: a child list, or the child list of an element, made when
// the first leaf comes.
class TLeafSink {
public:
  explicit TLeafSink(TSimpleXMLElems& list) : list_(&list) {}
  explicit TLeafSink(TSimpleXMLElem& element) : element_(&element) {}
  TSimpleXMLElems& List() {
    if (list_ == nullptr) list_ = &element_->Children();
    return *list_;
  }
  TSimpleXML* Owner() const { return list_ != nullptr ? OwnerOf(*list_) : element_->OwnerDocument(); }
  bool Took() const { return took_; }
  void Taken() { took_ = true; }

private:
  TSimpleXMLElems* list_ = nullptr;
  TSimpleXMLElem* element_ = nullptr;
  bool took_ = false;
};

// ScanToNextChild for the common cases, over the bytes of a stream that holds them in memory
// when no progress is reported: whitespace, then a text, an ordinary element or an end tag with
// no prefix, or the end of the input. When leaves is given, plain leaf elements met on the way
// are read into it and the scan goes on after them. It reads what ScanToNextChild (and the
// element reader) would and leaves the stream where they would; in a case it does not cover it
// leaves the stream after the last leaf it read and returns nothing.
std::optional<ChildKind> ScanInPlace(TStream& stream, const TSimpleXML* document, std::string& endName,
                                     TLeafSink* leaves) {
  if (document != nullptr && document->OnLoadProgress()) return std::nullopt;
  TInPlace bytes;
  if (!bytes.Bind(stream)) return std::nullopt;
  const char* const end = bytes.end;
  const char* p = bytes.at;
  const char* read = p;  // after the last leaf read
  TSimpleXML* owner = nullptr;  // of the leaves, once the first is met
  bool ownerKnown = false;
  auto leave = [&](const char* at, std::optional<ChildKind> kind) {
    if (at != bytes.at) stream.Seek(bytes.Offset(at));
    return kind;
  };
  for (;;) {
    while (p != end && IsWhitespace(*p)) ++p;
    if (p == end) return leave(p, ChildKind::None);
    if (*p != '<') return leave(p, ChildKind::Text);
    if (end - p < 2) return leave(read, std::nullopt);
    const char second = p[1];
    if (second == '/') {
      const char* close = p + 2;
      while (close != end && *close != '>' && *close != ':') ++close;
      if (close == end || *close == ':') return leave(read, std::nullopt);
      endName.assign(p + 2, close);
      return leave(close + 1, ChildKind::None);
    }
    if (second == '!') return leave(read, std::nullopt);
    if (leaves != nullptr) {
      if (!ownerKnown) {
        owner = leaves->Owner();
        ownerKnown = true;
      }
      if (const char* after = ReadLeafAt(bytes, p, stream, leaves->List(), owner)) {
        leaves->Taken();
        p = read = after;
        continue;
      }
    }
    if (!xmlread::Is(second, xmlread::ccTagStop)) {
      // The name must end before the input does.
      const char* q = p + 2;
      while (q != end && !xmlread::Is(*q, xmlread::ccTagStop)) ++q;
      if (q == end) return leave(read, std::nullopt);
    }
    return leave(p, leaves != nullptr ? ChildKind::Element : ChildKind::Classic);
  }
}

// Scans the content of a child list up to the next nested construct, leaving the stream on its
// first byte, or through the end tag (its name goes to endName) or to the end of the input.
// When leaves is given, plain leaf elements on the way are read into it (from memory only).
[[gnu::noinline]] ChildKind ScanToNextChild(TStream& stream, TSimpleXML* document, std::string& endName,
                                            TLeafSink* leaves = nullptr) {
  if (std::optional<ChildKind> kind = ScanInPlace(stream, document, endName, leaves)) return *kind;
  static constexpr std::string_view cdataOpening = "<![CDATA[";
  static constexpr std::string_view commentOpening = "<!--";
  TScanFrame frame(stream, document);
  enum { sContent, sTag, sEndTag } state = sContent;
  // The bytes of a tag since its "<": only the first few matter to tell the kinds apart.
  char head[9] = {};
  std::int64_t tagLength = 0;
  std::string endText;
  std::string endPrefix;
  char c = 0;
  for (;;) {
    if (state == sContent) {
      if (!frame.TakeWhile(ccSpace, nullptr)) break;
      frame.Next(c);
      if (c != '<') {
        frame.HandOver(1);
        return ChildKind::Text;
      }
      head[0] = c;
      tagLength = 1;
      state = sTag;
      continue;
    }
    if (!frame.Next(c)) break;
    if (state == sTag) {
      if (c == '/' && tagLength == 1) {
        state = sEndTag;
        continue;
      }
      if (tagLength < static_cast<std::int64_t>(sizeof head)) head[tagLength] = c;
      ++tagLength;
      if (xmlread::Is(c, xmlread::ccTagStop)) {
        frame.HandOver(tagLength);
        return ChildKind::Classic;
      }
      if (tagLength == 4 && std::string_view(head, 4) == commentOpening) {
        frame.HandOver(tagLength);
        return ChildKind::Comment;
      }
      if (tagLength == 9 && std::string_view(head, 9) == cdataOpening) {
        frame.HandOver(tagLength);
        return ChildKind::CData;
      }
      if (head[1] != '!' || tagLength >= 9) {
        // No comment or CDATA section any more: skip to the byte that ends the name.
        while (frame.Ensure()) {
          const char* p = frame.Cur();
          const char* end = frame.End();
          while (p != end && !xmlread::Is(*p, xmlread::ccTagStop)) ++p;
          tagLength += p - frame.Cur();
          frame.SetCur(p);
          if (p != end) break;
        }
      }
    } else {  // sEndTag
      if (c == ':') {
        endPrefix = std::move(endText);
        endText.clear();
      } else if (c == '>') {
        endName = endPrefix.empty() ? std::move(endText) : endPrefix + ":" + endText;
        break;
      } else {
        endText += c;
        while (frame.Ensure()) {
          const char* p = frame.Cur();
          const char* end = frame.End();
          while (p != end && *p != ':' && *p != '>') ++p;
          endText.append(frame.Cur(), p);
          frame.SetCur(p);
          if (p != end) break;
        }
      }
    }
  }
  frame.Finish();
  return ChildKind::None;
}

// ScanToNextChild in a child list, reading the plain leaves on the way into it.
[[gnu::noinline]] ChildKind ScanNextChild(TStream& stream, TSimpleXML* document, std::string& endName,
                                          TSimpleXMLElems& list) {
  TLeafSink leaves(list);
  return ScanToNextChild(stream, document, endName, &leaves);
}

// A new child of the given kind for list, in its arena.
[[gnu::noinline]] std::unique_ptr<TSimpleXMLElem> MakeChild(ChildKind kind, const TSimpleXMLElems& list) {
  switch (kind) {
    case ChildKind::Text: return list.MakeElement<TSimpleXMLElemText>();
    case ChildKind::Comment: return list.MakeElement<TSimpleXMLElemComment>();
    case ChildKind::CData: return list.MakeElement<TSimpleXMLElemCData>();
    default: return list.MakeElement<TSimpleXMLElemClassic>();
  }
}

// The start of an element's content. Most elements hold one text and nothing else: that text
// is kept as it is read, and becomes a child element only when something follows it.
[[gnu::noinline]] ChildKind ReadLeadingText(TSimpleXMLElemClassic& element, TStream& stream, TSimpleXML* document,
                                            TStartTag& tag) {
  if (TSimpleXMLElems* children = element.ChildrenIfAny()) children->Clear();
  TLeafSink leaves(element);
  ChildKind kind = ScanToNextChild(stream, document, tag.endName, &leaves);
  // A text after leaves is a child like any other.
  if (kind != ChildKind::Text || leaves.Took()) return kind;
  {
    // Read as the text's own reader would: with no document, decoded for the element's.
    TScanFrame frame(stream, nullptr);
    tag.text.emplace();
    xmlread::ReadTextRun(frame, **tag.text);
    frame.Finish();
  }
  if (TSimpleXML* owner = element.OwnerDocument()) owner->DecodeValue(**tag.text);
  kind = ScanToNextChild(stream, document, tag.endName);
  if (kind == ChildKind::None) {
    tag.textOnly = true;
  } else {
    AddText(element, **tag.text);
    tag.text.reset();  // children follow: the buffer goes back for them
  }
  return kind;
}

// Reads the next child, of the given kind, into list.
void ReadChild(TStream& stream, ChildKind kind, TSimpleXMLElems& list) {
  if (kind == ChildKind::Classic) {
    TInPlace bytes;
    if (bytes.Bind(stream)) {
      if (const char* after = ReadLeafAt(bytes, bytes.at, stream, list, OwnerOf(list))) {
        stream.Seek(bytes.Offset(after));
        return;
      }
    }
  }
  std::unique_ptr<TSimpleXMLElem> element = MakeChild(kind, list);
  element->ReadFromStream(stream, nullptr);
  list.AddParsed(std::move(element));
}

}  // namespace

void TSimpleXMLElemClassic::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmlread::TDepthGuard depth;
  TStartTag tag;
  ReadStartTag(*this, Stream, Document, tag);
  if (tag.end == TagEnd::Open) {
    // The child list, read as TSimpleXMLElems::ReadFromStream does, with a lone text kept aside.
    for (ChildKind kind = ReadLeadingText(*this, Stream, Document, tag); kind != ChildKind::None;
         kind = ScanNextChild(Stream, Document, tag.endName, Children())) {
      ReadChild(Stream, kind, Children());
    }
  }
  CompleteElement(*this, Document, tag);
}

std::string TSimpleXMLElems::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  Clear();
  std::string endName;
  // Each nested construct is read by its own reader, with no document, and added once complete.
  for (ChildKind kind; (kind = ScanNextChild(Stream, Document, endName, *this)) != ChildKind::None;) {
    ReadChild(Stream, kind, *this);
  }
  ShrinkToFit();
  return endName;
}

void TSimpleXMLProps::ReadFromStream(TStream& Stream) {
  Clear();
  TScanFrame frame(Stream, nullptr);
  enum { sBetween, sAttrName, sEquals, sQuote, sValue, sDone } state = sBetween;
  std::string name;
  std::string prefix;
  std::string value;
  char quote = '"';
  char c = 0;
  auto unexpected = [this](char found) {
    RaiseErrorFmt("Invalid XML Element: Unexpected character in property declaration (\"%s\" found)", {found});
  };
  while (state != sDone && frame.Next(c)) {
    switch (state) {
      case sBetween:
        if (IsWhitespace(c)) {
          frame.TakeWhile(ccSpace, nullptr);
        } else if (xmlread::Is(c, ccAttrName)) {
          name.assign(1, c);
          frame.TakeWhile(ccAttrName, &name);
          prefix.clear();
          state = sAttrName;
        } else if (c == '/' || c == '>' || c == '?') {
          // Left for the element, declaration or stylesheet reader.
          frame.SetCur(frame.Cur() - 1);
          state = sDone;
        } else {
          unexpected(c);
        }
        break;
      case sAttrName:
        if (xmlread::Is(c, ccAttrName)) {
          name += c;
          frame.TakeWhile(ccAttrName, &name);
        } else if (c == ':') {
          prefix = std::move(name);
          name.clear();
        } else if (c == '=') {
          state = sQuote;
        } else if (IsWhitespace(c)) {
          state = sEquals;
        } else {
          unexpected(c);
        }
        break;
      case sEquals:
        if (c == '=')
          state = sQuote;
        else if (!IsWhitespace(c))
          unexpected(c);
        break;
      case sQuote:
        if (c == '"' || c == '\'') {
          quote = c;
          value.clear();
          state = sValue;
        } else if (!IsWhitespace(c)) {
          RaiseErrorFmt(
              "Invalid XML Element: Unexpected character in property declaration. Expecting \" or ' but \"%s\"  "
              "found",
              {c});
        }
        break;
      case sValue:
        if (c == quote) {
          if (TSimpleXML* document = OwnerDocument()) document->DecodeValue(value);
          TSimpleXMLProp& prop = Add(name, {});
          prop.SetValue(std::move(value));
          prop.SetPrefix(prefix);
          value = std::string();
          state = sBetween;
        } else {
          value += c;
          frame.TakeUntil(quote, value);
        }
        break;
      case sDone:
        break;
    }
  }
  frame.Finish();
}

}  // namespace korvane
