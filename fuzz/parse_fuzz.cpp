// Loads arbitrary bytes as a document under every combination of the decoding options, from a
// stream that shows its bytes and from one that hides them (which must give the same outcome),
// with and without events. A parse
// error is an expected outcome; anything else (a crash, a sanitizer report, another exception,
// a leak) is a finding.
#include "xml/SimpleXml.h"

#include "tests/xml/WriterRoundTripSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace korvane;

// A stream that hides its bytes, so that the readers take their buffered path.
class OpaqueStream : public TStream {
public:
  explicit OpaqueStream(std::string text) : inner_(std::move(text)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner_.Read(buffer, count); }
  std::size_t Write(const void* buffer, std::size_t count) override { return inner_.Write(buffer, count); }
  std::int64_t Seek(std::int64_t position) override { return inner_.Seek(position); }
  std::int64_t Position() const override { return inner_.Position(); }
  std::int64_t Size() const override { return inner_.Size(); }

private:
  TStringStream inner_;
};

// Loads input into doc; returns the error message, or "" when it loaded.
std::string Load(TSimpleXML& doc, const std::string& input, bool opaque) {
  std::string error;
  try {
    if (opaque) {
      OpaqueStream stream(input);
      doc.ReadFromStream(stream);
    } else {
      doc.ReadFromString(input);
    }
  } catch (const ESimpleXMLError& e) {
    // Rejected input; what was read so far stays in the document and is released with it.
    error = "error: " + e.Message();
  }
  (void)doc.Root().CountElements();
  return error;
}

// Reading from memory takes short cuts the buffered path does not: both must end alike, with
// the same error and the same tree.
void CompareWithBufferedPath(const TSimpleXML& inMemory, const std::string& inMemoryError, const std::string& input) {
  TSimpleXML buffered;
  buffered.SetOptions(inMemory.Options());
  const std::string bufferedError = Load(buffered, input, true);
  std::string difference;
  if (bufferedError != inMemoryError)
    difference = "from memory: \"" + inMemoryError + "\", buffered: \"" + bufferedError + "\"";
  else
    difference = roundtrip::DocumentDifference(inMemory, buffered);
  if (difference.empty()) return;
  std::fprintf(stderr, "reading from memory and buffered differ: %s\n", difference.c_str());
  std::abort();
}

// Writes what was read; when the writer can represent that tree, reading the text back must give
// the same tree.
void WriteThenRead(TSimpleXML& doc) {
  const std::string text = doc.WriteToString();
  if (!roundtrip::IsRepresentable(doc)) return;
  TSimpleXML back;
  back.SetOptions(doc.Options());
  std::string difference;
  try {
    back.ReadFromString(text);
    difference = roundtrip::DocumentDifference(doc, back);
  } catch (const ESimpleXMLError& error) {
    difference = "the written text does not read: " + error.Message();
  }
  if (difference.empty()) return;
  std::fprintf(stderr, "write-then-read changed the document: %s\n%s\n", difference.c_str(), text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const TSimpleXMLOptions optionSets[] = {
      TSimpleXMLOptions{},
      TSimpleXMLOptions{sxoAutoEncodeValue},
      TSimpleXMLOptions{sxoAutoEncodeEntity},
      TSimpleXMLOptions{sxoAutoEncodeValue, sxoAutoEncodeEntity},
  };
  for (TSimpleXMLOptions options : optionSets) {
    TSimpleXML doc;
    doc.SetOptions(options);
    const std::string error = Load(doc, input, false);
    if (options == optionSets[0]) CompareWithBufferedPath(doc, error, input);
    WriteThenRead(doc);
  }
  // The buffered path, with every event assigned.
  TSimpleXML doc;
  std::int64_t reports = 0;
  doc.SetOnLoadProgress([&](TSimpleXML&, std::int32_t, std::int32_t) { ++reports; });
  doc.SetOnTagParsed([&](TSimpleXML&, const std::string&) { ++reports; });
  doc.SetOnValueParsed([&](TSimpleXML&, const std::string&, const std::string&) { ++reports; });
  Load(doc, input, true);
  return 0;
}
