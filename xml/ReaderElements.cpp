// Readers of the ordinary element, its child list and its attribute list.

#include "platform/Text.h"
#include "xml/ReaderFrame.h"

namespace korvane {

using xmlread::ccAttrName;
using xmlread::ccSpace;
using xmlread::ccTagName;
using xmlread::IsWhitespace;
using xmlread::TScanFrame;

void TSimpleXMLElemClassic::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmlread::TDepthGuard depth;
  TScanFrame frame(Stream, Document);
  enum { sOpen, sName, sSlash, sDone } state = sOpen;
  std::string text;    // name characters since "<" or the last colon
  std::string name;    // set once the start tag ends
  std::string prefix;  // the text before the last colon
  std::string value;
  bool nameStarted = false;
  char c;
  while (state != sDone && frame.Next(c)) {
    switch (state) {
      case sOpen:
        if (c != '<') RaiseErrorFmt("Invalid XML Element: Expected beginning of tag but \"%s\" found", {c});
        state = sName;
        break;
      case sName:
        if (xmlread::Is(c, ccTagName)) {
          text += c;
          frame.TakeWhile(ccTagName, &text);
          nameStarted = true;
        } else if (IsWhitespace(c)) {
          if (!nameStarted) RaiseError("Invalid XML Element: malformed tag found (no valid name)");
          Props().ReadFromStream(frame.HandOver(0));
          frame.Resume();
        } else if (c == '/') {
          name = text;
          state = sSlash;
        } else if (c == ':') {
          prefix = std::move(text);
          text.clear();
        } else {  // '>'
          name = std::move(text);
          std::string endName = Children().ReadFromStream(frame.HandOver(0), Document);
          frame.Resume();
          std::string expected = prefix.empty() ? name : prefix + ":" + name;
          if (!SameText(endName, expected))
            RaiseErrorFmt("Invalid XML Element: Erroneous end of tag, expecting </%s> but </%s> found",
                          {expected, endName});
          TSimpleXMLElems& children = Children();
          if (children.Count() == 1) {
            if (auto* only = dynamic_cast<TSimpleXMLElemText*>(children.Item(0))) {
              value = only->Value();
              children.Clear();
            }
          }
          state = sDone;
        }
        break;
      case sSlash:
        if (c != '>') RaiseErrorFmt("Invalid XML Element: Expected end of tag but \"%s\" found", {c});
        state = sDone;
        break;
      case sDone:
        break;
    }
  }
  SetName(name);
  SetValue(std::move(value));
  SetPrefix(prefix);
  if (Document) {
    Document->NotifyTagParsed(name);
    Document->NotifyValueParsed(name, Value());
  }
  frame.Finish();
}

std::string TSimpleXMLElems::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  Clear();
  TScanFrame frame(Stream, Document);
  enum { sContent, sTag, sEndTag, sDone } state = sContent;
  // The bytes of a tag since its "<": only the first few matter to tell the kinds apart.
  static constexpr std::string_view cdataOpening = "<![CDATA[";
  static constexpr std::string_view commentOpening = "<!--";
  char head[9];
  std::int64_t tagLength = 0;
  std::string endText;
  std::string endPrefix;
  std::string endName;
  char c;

  auto readNested = [&](std::unique_ptr<TSimpleXMLElem> element, std::int64_t back) {
    element->ReadFromStream(frame.HandOver(back), nullptr);
    frame.Resume();
    AddParsed(std::move(element));
  };

  while (state != sDone) {
    if (state == sContent) {
      if (!frame.TakeWhile(ccSpace, nullptr)) break;
      frame.Next(c);
      if (c == '<') {
        head[0] = c;
        tagLength = 1;
        state = sTag;
      } else {
        readNested(std::make_unique<TSimpleXMLElemText>(parent_), 1);
      }
      continue;
    }
    if (!frame.Next(c)) break;
    if (state == sTag) {
      if (c == '/' && tagLength == 1) {
        endText.clear();
        state = sEndTag;
        continue;
      }
      if (tagLength < static_cast<std::int64_t>(sizeof head)) head[tagLength] = c;
      ++tagLength;
      if (xmlread::Is(c, xmlread::ccTagStop)) {
        readNested(std::make_unique<TSimpleXMLElemClassic>(parent_), tagLength);
        state = sContent;
      } else if (tagLength == 4 && std::string_view(head, 4) == commentOpening) {
        readNested(std::make_unique<TSimpleXMLElemComment>(parent_), tagLength);
        state = sContent;
      } else if (tagLength == 9 && std::string_view(head, 9) == cdataOpening) {
        readNested(std::make_unique<TSimpleXMLElemCData>(parent_), tagLength);
        state = sContent;
      } else if (head[1] != '!' || tagLength >= 9) {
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
        state = sDone;
      } else {
        endText += c;
        // The rest of the name up to the next ':' or '>'.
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
