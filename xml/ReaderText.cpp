// Readers of character data: text runs, comments and CDATA sections.

#include "xml/ReaderFrame.h"

namespace korvane {

using xmlread::TScanFrame;

void TSimpleXMLElemText::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  TScanFrame frame(Stream, Document);
  xmlread::TScratchText text;
  xmlread::ReadTextRun(frame, *text);  // the "<" that ends it stays unread
  if (TSimpleXML* owner = OwnerDocument()) owner->DecodeValue(*text);
  SetValue(*text);
  if (Document) Document->NotifyValueParsed(std::string(), Value());
  frame.Finish();
}

void TSimpleXMLElemComment::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  static constexpr std::string_view endOfData = "Invalid Comment: Unexpected end of data";
  TScanFrame frame(Stream, Document);
  xmlread::MatchLiteral(frame, "<!--", "Invalid Comment: expected \"%s\" but found \"%s\"", endOfData);
  std::string text;
  auto next = [&]() {
    char c;
    if (!frame.Next(c)) RaiseError(std::string(endOfData));
    return c;
  };
  for (;;) {
    if (!frame.TakeUntil('-', text)) RaiseError(std::string(endOfData));
    next();  // the '-'
    char c = next();
    if (c != '-') {
      text += '-';
      text += c;
      continue;
    }
    c = next();
    if (c == '>') break;
    // "--->" ends the comment, its third '-' belonging to the text: that is how a text ending
    // in '-' is written. Any other "--" inside a comment is an error.
    if (c == '-' && next() == '>') {
      text += '-';
      break;
    }
    RaiseError("Invalid Comment: \"--\" not allowed inside comments");
  }
  SetValue(std::move(text));
  if (Document) Document->NotifyValueParsed(std::string(), Value());
  frame.Finish();
}

void TSimpleXMLElemCData::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  static constexpr std::string_view endOfData = "Invalid CDATA: Unexpected end of data";
  TScanFrame frame(Stream, Document);
  xmlread::MatchLiteral(frame, "<![CDATA[", "Invalid CDATA: expected \"%s\" but found \"%s\"", endOfData);
  std::string text;
  // The section ends at the first "]]>"; each '>' is taken with the text and checked.
  for (;;) {
    if (!frame.TakeUntil('>', text)) RaiseError(std::string(endOfData));
    frame.SetCur(frame.Cur() + 1);
    text += '>';
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "]]>") == 0) {
      text.resize(text.size() - 3);
      break;
    }
  }
  SetValue(std::move(text));
  if (Document) Document->NotifyValueParsed(std::string(), Value());
  frame.Finish();
}

}  // namespace korvane
