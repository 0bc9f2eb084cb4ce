// Character data: text runs, comments and CDATA sections.

#include "xml/Reader.h"
#include "xml/ReaderErrors.h"

#include <cstring>

namespace korvane::xmldetail {

bool TReader::TakeUntil(char stop, std::string& out) {
  for (;;) {
    const char* run = p_;
    const void* hit = std::memchr(p_, stop, static_cast<std::size_t>(lim_ - p_));
    p_ = hit != nullptr ? static_cast<const char*>(hit) : lim_;
    out.append(run, p_);
    if (hit != nullptr) return true;
    if (!More()) return false;
  }
}

void TReader::ReadCommentBody(std::string& text) {
  Match("<!--", message::CommentMismatch, message::CommentEndOfData);
  text.clear();
  auto next = [&] {
    if (!Available()) FailAt(message::CommentEndOfData());
    return *p_++;
  };
  for (;;) {
    if (!TakeUntil('-', text)) FailAt(message::CommentEndOfData());
    ++p_;  // the '-'
    char c = next();
    if (c != '-') {
      text += '-';
      text += c;
      continue;
    }
    c = next();
    if (c == '>') return;
    // "--->" ends the comment, its third '-' belonging to the text: that is how a text ending
    // in '-' is written. Any other "--" inside a comment is an error.
    if (c == '-' && next() == '>') {
      text += '-';
      return;
    }
    Fail(message::DoubleHyphenInComment(), Pos() - 1);
  }
}

void TReader::ReadCDataBody(std::string& text) {
  Match("<![CDATA[", message::CDataMismatch, message::CDataEndOfData);
  text.clear();
  // The section ends at the first "]]>"; each '>' is taken with the text and checked.
  for (;;) {
    if (!TakeUntil('>', text)) FailAt(message::CDataEndOfData());
    ++p_;
    text += '>';
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "]]>") == 0) {
      text.resize(text.size() - 3);
      return;
    }
  }
}

void TReader::ReadText(TSimpleXMLElemText& element, TSimpleXML* document) {
  element.SetValue(ReadDecodedText(element.OwnerDocument()));  // the "<" that ends it stays unread
  if (document != nullptr) document->NotifyValueParsed(std::string(), element.Value());
}

void TReader::ReadComment(TSimpleXMLElemComment& element, TSimpleXML* document) {
  std::string text;
  ReadCommentBody(text);
  element.SetValue(text);
  if (document != nullptr) document->NotifyValueParsed(std::string(), element.Value());
}

void TReader::ReadCData(TSimpleXMLElemCData& element, TSimpleXML* document) {
  std::string text;
  ReadCDataBody(text);
  element.SetValue(text);
  if (document != nullptr) document->NotifyValueParsed(std::string(), element.Value());
}

}  // namespace korvane::xmldetail

namespace korvane {

void TSimpleXMLElemText::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadText(*this, Document);
  reader.Finish();
}

void TSimpleXMLElemComment::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadComment(*this, Document);
  reader.Finish();
}

void TSimpleXMLElemCData::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadCData(*this, Document);
  reader.Finish();
}

}  // namespace korvane
