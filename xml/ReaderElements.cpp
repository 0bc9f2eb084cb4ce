// Readers of the ordinary element, its child list and its attribute list.

#include "platform/Text.h"
#include "xml/ReaderFrame.h"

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

struct TStartTag {
  std::string name;    // set once the start tag ends
  std::string prefix;  // the text before the last colon
  TagEnd end = TagEnd::EndOfInput;
};

// Reads "<", the name and the attributes, up to and including the "/>" or ">".
[[gnu::noinline]] void ReadStartTag(TSimpleXMLElemClassic& element, TStream& stream, TSimpleXML* document,
                                    TStartTag& tag) {
  TScanFrame frame(stream, document);
  enum { sOpen, sName, sSlash, sDone } state = sOpen;
  std::string text;  // name characters since "<" or the last colon
  bool nameStarted = false;
  char c;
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

// After the child list: the end tag must match; a single text child becomes the value.
[[gnu::noinline]] void CheckEndTag(TSimpleXMLElemClassic& element, const TStartTag& tag,
                                   const std::string& endName, std::string& value) {
  std::string expected = tag.prefix.empty() ? tag.name : tag.prefix + ":" + tag.name;
  if (!SameText(endName, expected))
    element.RaiseErrorFmt("Invalid XML Element: Erroneous end of tag, expecting </%s> but </%s> found",
                          {expected, endName});
  TSimpleXMLElems& children = element.Children();
  if (children.Count() == 1) {
    if (auto* only = dynamic_cast<TSimpleXMLElemText*>(children.Item(0))) {
      value = only->Value();
      children.Clear();
    }
  }
}

[[gnu::noinline]] void CompleteElement(TSimpleXMLElemClassic& element, TSimpleXML* document, TStartTag& tag,
                                       std::string* endName) {
  std::string value;
  if (endName) CheckEndTag(element, tag, *endName, value);
  element.SetName(tag.name);
  element.SetValue(std::move(value));
  element.SetPrefix(tag.prefix);
  if (document) {
    document->NotifyTagParsed(tag.name);
    document->NotifyValueParsed(tag.name, element.Value());
  }
}

enum class ChildKind : std::uint8_t { None, Text, Classic, Comment, CData };

// Scans the content of a child list up to the next nested construct, leaving the stream on its
// first byte, or through the end tag (its name goes to endName) or to the end of the input.
[[gnu::noinline]] ChildKind ScanToNextChild(TStream& stream, TSimpleXML* document, std::string& endName) {
  static constexpr std::string_view cdataOpening = "<![CDATA[";
  static constexpr std::string_view commentOpening = "<!--";
  TScanFrame frame(stream, document);
  enum { sContent, sTag, sEndTag } state = sContent;
  // The bytes of a tag since its "<": only the first few matter to tell the kinds apart.
  char head[9] = {};
  std::int64_t tagLength = 0;
  std::string endText;
  std::string endPrefix;
  char c;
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

[[gnu::noinline]] std::unique_ptr<TSimpleXMLElem> MakeChild(ChildKind kind, TSimpleXMLElem* parent) {
  switch (kind) {
    case ChildKind::Text: return std::make_unique<TSimpleXMLElemText>(parent);
    case ChildKind::Comment: return std::make_unique<TSimpleXMLElemComment>(parent);
    case ChildKind::CData: return std::make_unique<TSimpleXMLElemCData>(parent);
    default: return std::make_unique<TSimpleXMLElemClassic>(parent);
  }
}

// The child list reader. Each nested construct is read by its own reader, with no document,
// and added once complete. Inlined into the element reader, so one nesting level costs one frame.
[[gnu::always_inline]] inline std::string ReadChildList(TSimpleXMLElems& list, TStream& stream,
                                                        TSimpleXML* document) {
  list.Clear();
  std::string endName;
  for (ChildKind kind; (kind = ScanToNextChild(stream, document, endName)) != ChildKind::None;) {
    std::unique_ptr<TSimpleXMLElem> element = MakeChild(kind, list.Parent());
    element->ReadFromStream(stream, nullptr);
    list.AddParsed(std::move(element));
  }
  return endName;
}

}  // namespace

void TSimpleXMLElemClassic::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmlread::TDepthGuard depth;
  TStartTag tag;
  ReadStartTag(*this, Stream, Document, tag);
  if (tag.end != TagEnd::Open) {
    CompleteElement(*this, Document, tag, nullptr);
    return;
  }
  std::string endName = ReadChildList(Children(), Stream, Document);
  CompleteElement(*this, Document, tag, &endName);
}

std::string TSimpleXMLElems::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  return ReadChildList(*this, Stream, Document);
}

void TSimpleXMLProps::ReadFromStream(TStream& Stream) {
  Clear();
  TScanFrame frame(Stream, nullptr);
  enum { sBetween, sAttrName, sEquals, sQuote, sValue, sDone } state = sBetween;
  std::string name;
  std::string prefix;
  std::string value;
  char quote = '"';
  char c;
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
