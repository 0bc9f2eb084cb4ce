// What precedes the root element: the prolog list, the declaration, the DOCTYPE declaration and
// the stylesheet instruction.

#include "platform/Text.h"
#include "xml/Reader.h"
#include "xml/ReaderErrors.h"

namespace korvane::xmldetail {

// Consumes a processing instruction from after its "<?" up to and including its "?>".
void TReader::SkipProcessingInstruction() {
  bool question = false;  // the last byte was a '?', which a '>' makes the end
  while (Available()) {
    const char c = *p_++;
    if (question && c == '>') return;
    question = c == '?';
  }
  FailAt(message::PrologEndOfData());
}

void TReader::ReadProlog(TSimpleXMLElemsProlog& prolog) {
  const bool reports = reporting_;
  for (;;) {
    if (!SkipSpace()) return;
    if (*p_ != '<') FailAt(message::UnexpectedPrologText());
    const std::int64_t markupAt = Pos();
    const Markup markup = ClassifyMarkup();
    switch (markup) {
      case Markup::Comment:
      case Markup::Sheet:
      case Markup::Declaration:
      case Markup::DocType: {
        // Read by the construct's own reader, at a level that reports nothing.
        EnterReporting(false);
        prolog.Add(ReadPrologEntry(markup));
        EnterReporting(reports);
        break;
      }
      case Markup::Instruction:
        // Processing instructions are not kept: they are skipped whole.
        p_ += 2;
        SkipProcessingInstruction();
        break;
      case Markup::Unknown:
        // Markup the prolog does not keep must not be read over silently: that would leave the
        // root element nothing to read. It is refused, naming its first three bytes, with the
        // stream after the byte that told it from every opening.
        p_ += told_;
        Fail(message::UnsupportedPrologMarkup(std::string_view(p_ - told_, 3)), markupAt);
      case Markup::Cut:
        // A lone "<" at the end is left for the root element's reader, like an unfinished start
        // tag.
        if (Pos() - markupAt > 1) FailAt(message::PrologEndOfData());
        return;
      default: return;  // the root element begins here (or a CDATA section, which it refuses)
    }
  }
}

std::unique_ptr<TSimpleXMLElem> TReader::ReadPrologEntry(Markup markup) {
  switch (markup) {
    case Markup::Comment: {
      auto comment = std::make_unique<TSimpleXMLElemComment>(nullptr);
      ReadComment(*comment, nullptr);
      return comment;
    }
    case Markup::Sheet: {
      auto sheet = std::make_unique<TSimpleXMLElemSheet>(nullptr);
      ReadSheet(*sheet);
      return sheet;
    }
    case Markup::Declaration: {
      auto header = std::make_unique<TSimpleXMLElemHeader>(nullptr);
      ReadHeader(*header);
      return header;
    }
    default: {
      auto docType = std::make_unique<TSimpleXMLElemDocType>(nullptr);
      ReadDocType(*docType, nullptr);
      return docType;
    }
  }
}

void TReader::ReadHeader(TSimpleXMLElemHeader& element) {
  Match("<?xml", message::HeaderMismatch, message::CommentEndOfData);
  TSimpleXMLProps& props = element.Props();
  const bool reports = reporting_;
  EnterReporting(false);
  ReadPropsHere(props);
  EnterReporting(reports);
  element.SetVersion(props.ValueOf("version", ""));
  element.SetEncoding(props.ValueOf("encoding", ""));
  element.SetStandalone(props.ValueOf("standalone", "") == "yes");
  props.Clear();
  Match("?>", message::HeaderMismatch, message::CommentEndOfData);
}

void TReader::ReadDocType(TSimpleXMLElemDocType& element, TSimpleXML* document) {
  Match("<!DOCTYPE", message::HeaderMismatch, message::CommentEndOfData);
  // Up to the closing '>'; a '>' inside the "[...]" of an internal subset does not close it.
  std::string text;
  char terminator = '>';
  for (;;) {
    if (!Available()) FailAt(message::CommentEndOfData());
    const char* run = p_;
    while (p_ != lim_ && *p_ != terminator && *p_ != '[') ++p_;
    text.append(run, p_);
    if (p_ == lim_) continue;
    const char c = *p_++;
    if (c == '>' && terminator == '>') break;
    text += c;
    terminator = c == '[' ? ']' : '>';
  }
  element.SetValue(std::string(Trim(text)));
  if (document != nullptr) document->NotifyValueParsed(std::string(), text);
}

void TReader::ReadSheet(TSimpleXMLElemSheet& element) {
  Match("<?xml-stylesheet", message::SheetMismatch, message::SheetEndOfData);
  const bool reports = reporting_;
  EnterReporting(false);
  ReadPropsHere(element.Props());
  EnterReporting(reports);
  Match("?>", message::SheetMismatch, message::SheetEndOfData);
}

}  // namespace korvane::xmldetail

namespace korvane {

void TSimpleXMLElemsProlog::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadProlog(*this);
  reader.Finish();
}

void TSimpleXMLElemHeader::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadHeader(*this);
  reader.Finish();
}

void TSimpleXMLElemDocType::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadDocType(*this, Document);
  reader.Finish();
}

void TSimpleXMLElemSheet::ReadFromStream(TStream& Stream, TSimpleXML* Document) {
  xmldetail::TReader reader(Stream, Document);
  reader.ReadSheet(*this);
  reader.Finish();
}

}  // namespace korvane
