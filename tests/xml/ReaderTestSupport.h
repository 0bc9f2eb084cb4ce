#pragma once
// Helpers of the reader tests: a compact text form of a loaded document, and a stream that does
// not expose its bytes, so that the readers take their buffered path.

#include "xml/SimpleXml.h"

#include <string>

namespace korvane::readertest {

// Ordinary element: FullName, "(attr=value, ...)", "=\"value\"", "[child; child]", each part
// only when not empty. Other kinds: #text"v", #comment"v", #cdata"v", ?xml(version,encoding,
// standalone), !DOCTYPE"v", ?sheet(attrs).
std::string Dump(const TSimpleXMLElem& element);
std::string DumpProlog(const TSimpleXMLElemsProlog& prolog);
// DumpProlog " | " Dump(Root).
std::string Dump(const TSimpleXML& document);

// Holds its text like a string stream but hides it from Contents(); hands over at most maxRead
// bytes a read.
class TOpaqueStream : public TStream {
public:
  explicit TOpaqueStream(std::string text, std::size_t maxRead = static_cast<std::size_t>(-1))
      : inner_(std::move(text)), maxRead_(maxRead) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    return inner_.Read(buffer, count < maxRead_ ? count : maxRead_);
  }
  std::size_t Write(const void* buffer, std::size_t count) override { return inner_.Write(buffer, count); }
  std::int64_t Seek(std::int64_t position) override { return inner_.Seek(position); }
  std::int64_t Position() const override { return inner_.Position(); }
  std::int64_t Size() const override { return inner_.Size(); }

private:
  TStringStream inner_;
  std::size_t maxRead_;
};

enum class StreamKind { InMemory, Opaque };
std::unique_ptr<TStream> MakeStream(StreamKind kind, std::string text);
const char* StreamKindName(StreamKind kind);

// The message of the ESimpleXMLError that action raises, or "(no error)".
template <class Action>
std::string ErrorOf(Action&& action) {
  try {
    action();
  } catch (const ESimpleXMLError& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace korvane::readertest
