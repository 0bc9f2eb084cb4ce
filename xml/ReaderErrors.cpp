/*
 * Builds the error texts for the prolog, elements, comments, CDATA, header and stylesheet, and
 * returns them without raising anything. The element reader hands its texts to FailAt, or to Fail
 * together with the end tag's position. The functions share no state, so the order of calls does
 * not matter.
 */
#include "xml/ReaderErrors.h"

#include "platform/Format.h"

namespace korvane::xmldetail::message {

std::string UnexpectedPrologText() { return "Invalid Document: Unexpected text in file prolog"; }

std::string UnsupportedPrologMarkup(std::string_view Opening) {
  return Format("Invalid Document: Unsupported markup in file prolog (\"%s\" found)", {Opening});
}

std::string PrologEndOfData() { return "Invalid Document: Unexpected end of data in file prolog"; }

std::string ExpectedTagStart(char Found) {
  return Format("Invalid XML Element: Expected beginning of tag but \"%s\" found", {Found});
}

std::string NoTagName() { return "Invalid XML Element: malformed tag found (no valid name)"; }

std::string ExpectedTagEnd(char Found) {
  return Format("Invalid XML Element: Expected end of tag but \"%s\" found", {Found});
}

// Found is empty when the input ends before the end tag is complete, so an unclosed <a:b> reports
// "expecting </a:b> but </> found".
std::string WrongEndTag(std::string_view Expected, std::string_view Found) {
  return Format("Invalid XML Element: Erroneous end of tag, expecting </%s> but </%s> found", {Expected, Found});
}

// Covers a missing '=' too: in <a b c="1"> the reader expects '=' after b and reports "c".
std::string UnexpectedInProperty(char Found) {
  return Format("Invalid XML Element: Unexpected character in property declaration (\"%s\" found)", {Found});
}

std::string ExpectedQuote(char Found) {
  // Two blanks before "found", as the message always had them.
  return Format(
      "Invalid XML Element: Unexpected character in property declaration. Expecting \" or ' but \"%s\"  found",
      {Found});
}

// Both parameters are char, so swapped arguments still compile and merely produce a misleading
// text.
std::string CommentMismatch(char Expected, char Found) {
  return Format("Invalid Comment: expected \"%s\" but found \"%s\"", {Expected, Found});
}

std::string DoubleHyphenInComment() { return "Invalid Comment: \"--\" not allowed inside comments"; }

std::string CommentEndOfData() { return "Invalid Comment: Unexpected end of data"; }

std::string CDataMismatch(char Expected, char Found) {
  return Format("Invalid CDATA: expected \"%s\" but found \"%s\"", {Expected, Found});
}

std::string CDataEndOfData() { return "Invalid CDATA: Unexpected end of data"; }

std::string HeaderMismatch(char Expected, char Found) {
  return Format("Invalid Header: expected \"%s\" but found \"%s\"", {Expected, Found});
}

// SheetMismatch('>', 'x') ends in: expected ">" but found "x".
std::string SheetMismatch(char Expected, char Found) {
  return Format("Invalid Stylesheet: expected \"%s\" but found \"%s\"", {Expected, Found});
}

std::string SheetEndOfData() { return "Invalid Stylesheet: Unexpected end of data"; }

}  // namespace korvane::xmldetail::message
