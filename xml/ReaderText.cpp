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

std::string_view TReader::GatherText(const char* stop, bool pair, bool& ampersand) {
  std::string& text = scratch_;
  text.clear();
  bool reference = false;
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
    if (hit || !More()) break;
    stop = xmldetail::FindTextEnd(p_, lim_, pair, ampersand);
  }
  ampersand = reference;
  return text;
}

std::string_view TReader::DecodeInScratch(TSimpleXML& owner, std::string_view text) {
  if (text.data() != scratch_.data()) scratch_.assign(text);
  Decode(owner, scratch_);
  return scratch_;
}

void TReader::ReadCommentBody(std::string& text) {
  Match("<!--", message::CommentMismatch, message::CommentEndOfData);
  text.clear();
  for (;;) {
    if (!TakeUntil('-', text)) FailAt(message::CommentEndOfData());
    ++p_;  // the '-'
    char c = TakeByte(message::CommentEndOfData);
    if (c != '-') {
      text += '-';
      text += c;
      continue;
    }
    c = TakeByte(message::CommentEndOfData);
    if (c == '>') return;
    // "--->" ends the comment, its third '-' belonging to the text: that is how a text ending
    // in '-' is written. Any other "--" inside a comment is an error.
    if (c == '-' && TakeByte(message::CommentEndOfData) == '>') {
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
  element.SetValue(ReadTextRun(element.OwnerDocument()));  // the "<" that ends it stays unread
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
