// What precedes the root element: the prolog list, the declaration, the DOCTYPE declaration and
// the stylesheet instruction.

#include "platform/Text.h"
#include "xml/Reader.h"
#include "xml/ReaderErrors.h"

namespace korvane::xmldetail {

namespace {

bool IsPrefixOf(std::string_view text, std::string_view whole) {
  return text.size() <= whole.size() && whole.substr(0, text.size()) == text;
}

// A declaration opens with "<?xml" and whitespace of any kind.
bool IsDeclarationOpening(std::string_view text) {
  return text.size() == 6 && text.substr(0, 5) == "<?xml" && IsSpace(text[5]);
}

// Could text still grow into a construct the prolog knows?
bool IsKnownOpeningSoFar(std::string_view text) {
  return IsPrefixOf(text, "<?xml-stylesheet") || IsPrefixOf(text, "<?xml") || IsPrefixOf(text, "<!--") ||
         IsPrefixOf(text, "<!DOCTYPE") || IsPrefixOf(text, "<![CDATA[");
}

}  // namespace

// Consumes a processing instruction up to and including its "?>". questionPending tells
// whether the last byte already consumed was a '?' that may close it.
void TReader::SkipProcessingInstruction(bool questionPending) {
  while (Available()) {
    const char c = *p_++;
    if (questionPending && c == '>') return;
    questionPending = c == '?';
  }
  FailAt(message::PrologEndOfData());
}

void TReader::ReadProlog(TSimpleXMLElemsProlog& prolog) {
  const bool reports = reporting_;
  std::string text;  // the markup since its "<"; never longer than the longest known opening
  std::int64_t markupAt = 0;
  // Reads the construct that began at mark_ with its own reader, at a level that reports nothing.
  auto readNested = [&](std::unique_ptr<TSimpleXMLElem> element, auto read) {
    p_ = mark_;
    mark_ = nullptr;
    EnterReporting(false);
    read(*element);
    prolog.Add(std::move(element));
    EnterReporting(reports);
    text.clear();
  };
  for (;;) {
    if (text.empty()) {
      if (!Skip(ccSpace)) break;
      if (*p_ != '<') FailAt(message::UnexpectedPrologText());
      markupAt = Pos();
      mark_ = p_++;
      text.assign(1, '<');
      continue;
    }
    if (!Available()) break;
    text += *p_++;
    if (text == "<![CDATA[") {
      p_ = mark_;
      mark_ = nullptr;
      return;
    }
    if (text == "<!--") {
      readNested(std::make_unique<TSimpleXMLElemComment>(nullptr),
                 [&](TSimpleXMLElem& e) { ReadComment(static_cast<TSimpleXMLElemComment&>(e), nullptr); });
    } else if (text == "<?xml-stylesheet") {
      readNested(std::make_unique<TSimpleXMLElemSheet>(nullptr),
                 [&](TSimpleXMLElem& e) { ReadSheet(static_cast<TSimpleXMLElemSheet&>(e)); });
    } else if (IsDeclarationOpening(text)) {
      readNested(std::make_unique<TSimpleXMLElemHeader>(nullptr),
                 [&](TSimpleXMLElem& e) { ReadHeader(static_cast<TSimpleXMLElemHeader&>(e)); });
    } else if (text == "<!DOCTYPE") {
      readNested(std::make_unique<TSimpleXMLElemDocType>(nullptr),
                 [&](TSimpleXMLElem& e) { ReadDocType(static_cast<TSimpleXMLElemDocType&>(e), nullptr); });
    } else if (text[1] != '!' && text[1] != '?') {
      // The root element begins here.
      p_ = mark_;
      mark_ = nullptr;
      return;
    } else if (!IsKnownOpeningSoFar(text)) {
      // Markup the prolog does not keep must not be read over silently: that would leave the
      // root element nothing to read. Processing instructions are skipped whole; anything else
      // is refused, naming its first three bytes.
      if (text[1] != '?') Fail(message::UnsupportedPrologMarkup(text.substr(0, 3)), markupAt);
      mark_ = nullptr;
      SkipProcessingInstruction(text.size() > 2 && text.back() == '?');
      text.clear();
    }
  }
  mark_ = nullptr;
  // A lone "<" at the end is left for the root element's reader, like an unfinished start tag.
  if (text.size() > 1) FailAt(message::PrologEndOfData());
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
