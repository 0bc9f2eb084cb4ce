// Readers of what precedes the root element: the prolog list, the declaration, the DOCTYPE
// declaration and the stylesheet instruction.

#include "platform/Text.h"
#include "xml/ReaderFrame.h"

namespace korvane {

using xmlread::IsWhitespace;
using xmlread::TScanFrame;

namespace {

bool IsPrefixOf(std::string_view text, std::string_view whole) {
  return text.size() <= whole.size() && whole.substr(0, text.size()) == text;
}

// A declaration opens with "<?xml" and whitespace of any kind.
bool IsDeclarationOpening(std::string_view text) {
  return text.size() == 6 && text.substr(0, 5) == "<?xml" && IsWhitespace(text[5]);
}

// Could text still grow into a construct the prolog knows?
bool IsKnownOpeningSoFar(std::string_view text) {
  return IsPrefixOf(text, "<?xml-stylesheet") || IsPrefixOf(text, "<?xml") || IsPrefixOf(text, "<!--") ||
         IsPrefixOf(text, "<!DOCTYPE") || IsPrefixOf(text, "<![CDATA[");
}

constexpr std::string_view prologEndOfData = "Invalid Document: Unexpected end of data in file prolog";

// Consumes a processing instruction up to and including its "?>". questionPending tells
// whether the last byte already consumed was a '?' that may close it.
void SkipProcessingInstruction(TScanFrame& frame, bool questionPending) {
  char c = 0;
  while (frame.Next(c)) {
    if (questionPending && c == '>') return;
    questionPending = c == '?';
  }
  throw ESimpleXMLError(std::string(prologEndOfData));
}

}  // namespace

void TSimpleXMLElemsProlog::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  TScanFrame frame(Stream, Document);
  enum { sBetween, sMarkup, sDone } state = sBetween;
  std::string text;  // the markup since its "<"; never longer than the longest known opening
  std::int64_t back = 0;
  char c = 0;
  auto readNested = [&](std::unique_ptr<TSimpleXMLElem> element) {
    element->ReadFromStream(frame.HandOver(static_cast<std::int64_t>(text.size())), nullptr);
    frame.Resume();
    Add(std::move(element));
    text.clear();
    state = sBetween;
  };
  while (state != sDone && frame.Next(c)) {
    if (state == sBetween) {
      if (IsWhitespace(c)) continue;
      if (c != '<') throw ESimpleXMLError("Invalid Document: Unexpected text in file prolog");
      text.assign(1, c);
      state = sMarkup;
      continue;
    }
    text += c;
    if (text == "<![CDATA[") {
      back = static_cast<std::int64_t>(text.size());
      state = sDone;
    } else if (text == "<!--") {
      readNested(std::make_unique<TSimpleXMLElemComment>(nullptr));
    } else if (text == "<?xml-stylesheet") {
      readNested(std::make_unique<TSimpleXMLElemSheet>(nullptr));
    } else if (IsDeclarationOpening(text)) {
      readNested(std::make_unique<TSimpleXMLElemHeader>(nullptr));
    } else if (text == "<!DOCTYPE") {
      readNested(std::make_unique<TSimpleXMLElemDocType>(nullptr));
    } else if (text[1] != '!' && text[1] != '?') {
      // The root element begins here.
      back = static_cast<std::int64_t>(text.size());
      state = sDone;
    } else if (!IsKnownOpeningSoFar(text)) {
      // Markup the prolog does not keep must not be read over silently: that would leave the
      // root element nothing to read. Processing instructions are skipped whole; anything else
      // is refused.
      if (text[1] != '?')
        throw ESimpleXMLError(
            Format("Invalid Document: Unsupported markup in file prolog (\"%s\" found)", {text}));
      SkipProcessingInstruction(frame, text.size() > 2 && text.back() == '?');
      text.clear();
      state = sBetween;
    }
  }
  // A lone "<" at the end is left for the root element's reader, like an unfinished start tag.
  if (state == sMarkup && text.size() > 1) throw ESimpleXMLError(std::string(prologEndOfData));
  frame.Finish(back);
}

void TSimpleXMLElemHeader::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  static constexpr std::string_view mismatch = "Invalid Header: expected \"%s\" but found \"%s\"";
  static constexpr std::string_view endOfData = "Invalid Comment: Unexpected end of data";
  TScanFrame frame(Stream, Document);
  xmlread::MatchLiteral(frame, "<?xml", mismatch, endOfData);
  TSimpleXMLProps& props = Props();
  props.ReadFromStream(frame.HandOver(0));
  frame.Resume();
  SetVersion(props.ValueOf("version", ""));
  SetEncoding(props.ValueOf("encoding", ""));
  SetStandalone(props.ValueOf("standalone", "") == "yes");
  props.Clear();
  xmlread::MatchLiteral(frame, "?>", mismatch, endOfData);
  frame.Finish();
}

void TSimpleXMLElemDocType::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  TScanFrame frame(Stream, Document);
  xmlread::MatchLiteral(frame, "<!DOCTYPE", "Invalid Header: expected \"%s\" but found \"%s\"",
                        "Invalid Comment: Unexpected end of data");
  // Up to the closing '>'; a '>' inside the "[...]" of an internal subset does not close it.
  std::string text;
  char terminator = '>';
  for (;;) {
    if (!frame.Ensure()) RaiseError("Invalid Comment: Unexpected end of data");
    const char* p = frame.Cur();
    const char* end = frame.End();
    while (p != end && *p != terminator && *p != '[') ++p;
    text.append(frame.Cur(), p);
    frame.SetCur(p);
    if (p == end) continue;
    char c = *p;
    frame.SetCur(p + 1);
    if (c == '>' && terminator == '>') break;
    text += c;
    terminator = c == '[' ? ']' : '>';
  }
  SetValue(std::string(Trim(text)));
  if (Document) Document->NotifyValueParsed(std::string(), text);
  frame.Finish();
}

void TSimpleXMLElemSheet::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  static constexpr std::string_view mismatch = "Invalid Stylesheet: expected \"%s\" but found \"%s\"";
  static constexpr std::string_view endOfData = "Invalid Stylesheet: Unexpected end of data";
  TScanFrame frame(Stream, Document);
  xmlread::MatchLiteral(frame, "<?xml-stylesheet", mismatch, endOfData);
  Props().ReadFromStream(frame.HandOver(0));
  frame.Resume();
  xmlread::MatchLiteral(frame, "?>", mismatch, endOfData);
  frame.Finish();
}

}  // namespace korvane
