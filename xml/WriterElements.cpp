// The writers of the element kinds, of the lists and of the prolog, and attribute formatting.
#include "xml/TreeWriter.h"

namespace korvane {
namespace {

using xmldetail::Kind;
using xmldetail::TWriterOutput;
using xmldetail::TTreeWriter;

// Runs one write over its own output buffer; what was produced before a failure elsewhere
// still reaches the stream.
template <class WriteFn>
void WriteBuffered(TStream& Stream, TSimpleXML* Document, WriteFn write) {
  // The buffer stands outside the try block because the handler still needs it; the writer stands
  // inside, so it is destroyed before the handler flushes.
  TWriterOutput out(Stream);
  try {
    TTreeWriter writer(out, Document);
    write(writer);
    // Flushing inside the try block sends an error raised by the stream here down the same path as
    // one raised by the write.
    out.Flush();
  } catch (...) {
    // This call is noexcept, so the rethrow below always passes on the first error.
    out.FlushAfterError();
    throw;
  }
}

// AsKind comes from the override that was called, not from the element's dynamic type: a derived
// class that inherits one of the overrides below is written as its base's kind.
void WriteAs(TSimpleXMLElem& Element, Kind AsKind, TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteBuffered(Stream, Document, [&](TTreeWriter& writer) { writer.WriteElement(Element, AsKind, Indent); });
}

}  // namespace

void TSimpleXMLElemClassic::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::Classic, Stream, Indent, Document);
}

void TSimpleXMLElemText::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::Text, Stream, Indent, Document);
}

void TSimpleXMLElemComment::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::Comment, Stream, Indent, Document);
}

void TSimpleXMLElemCData::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::CData, Stream, Indent, Document);
}

void TSimpleXMLElemHeader::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::Header, Stream, Indent, Document);
}

void TSimpleXMLElemDocType::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::DocType, Stream, Indent, Document);
}

void TSimpleXMLElemSheet::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteAs(*this, Kind::Sheet, Stream, Indent, Document);
}

void TSimpleXMLElems::WriteToStream(TStream& Stream, const std::string& Indent, TSimpleXML* Document) {
  WriteBuffered(Stream, Document, [&](TTreeWriter& writer) { writer.WriteList(*this, Indent); });
}

// All attributes are formatted before the output exists, so a failure while formatting leaves the
// stream untouched, unlike in WriteBuffered.
void TSimpleXMLProps::WriteToStream(TStream& Stream) {
  std::string text;
  for (int i = 0; i < Count(); ++i) text += Item(i)->FormatAttribute();
  if (text.empty()) return;
  TWriterOutput out(Stream);
  out.Append(text);
  out.Flush();
}

std::string TSimpleXMLProp::FormatAttribute() const {
  // Encoding works in place, hence the copy: the stored value stays as it was. Without an owner
  // document the value goes to the quoting step unencoded.
  std::string value = value_;
  if (TSimpleXML* document = OwnerDocument()) document->EncodeValue(value);
  std::string result;
  // The 5 covers the space, colon, equals sign and two quotes: prefix x, name id and value 7 need
  // 1 + 2 + 1 + 5 = 9. If quoting lengthens the value, the string simply grows.
  result.reserve(prefix_.size() + name_.size() + value.size() + 5);
  result += ' ';
  if (!prefix_.empty()) {
    result += prefix_;
    result += ':';
  }
  result += name_;
  result += '=';
  std::string scratch;
  std::string_view inner;
  // inner is only a view, so value and scratch must both stay alive and unchanged until it has
  // been appended.
  const char quote = xmldetail::QuoteAttributeValue(value, scratch, inner);
  result += quote;
  result += inner;
  result += quote;
  return result;
}

void TSimpleXMLElemsProlog::WriteToStream(TStream& Stream, TSimpleXML* Document) {
  WriteBuffered(Stream, Document, [&](TTreeWriter& writer) { writer.WriteProlog(*this); });
}

// A lookup that can change the prolog: an empty one gains a header, which is returned.
TSimpleXMLElemHeader* TSimpleXMLElemsProlog::FindDeclaration() {
  if (entries_.empty()) {
    auto& header = static_cast<TSimpleXMLElemHeader&>(Add(std::make_unique<TSimpleXMLElemHeader>(nullptr)));
    return &header;
  }
  // A prolog with entries is never added to: the first header in order wins, and without one the
  // caller gets null.
  for (const auto& entry : entries_)
    if (auto* header = dynamic_cast<TSimpleXMLElemHeader*>(entry.get())) return header;
  return nullptr;
}

}  // namespace korvane
