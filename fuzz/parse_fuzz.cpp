// Loads arbitrary bytes as a document under every combination of the decoding options, from a
// stream that shows its bytes and from ones that hide them, in whole reads and in reads of a few
// bytes (all must give the same tree, error, place of the error and final stream position), with
// and without events. A parse error is an expected outcome; anything else (a crash, a sanitizer
// report, another exception, a leak) is a finding.
#include "xml/SimpleXml.h"

#include "tests/xml/ReaderTestSupport.h"
#include "tests/xml/WriterRoundTripSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace korvane;

enum class Source { Memory, Buffered, Trickle };

// Loads input into doc; returns the outcome: the error with its place, or "" when it loaded,
// and the stream's position afterwards.
std::string Load(TSimpleXML& doc, const std::string& input, Source source) {
  std::string outcome;
  TMemoryStream memory;
  memory.WriteText(input);
  memory.Seek(0);
  readertest::TOpaqueStream opaque(input, source == Source::Trickle ? 3 : static_cast<std::size_t>(-1));
  TStream& stream = source == Source::Memory ? static_cast<TStream&>(memory) : opaque;
  try {
    doc.ReadFromStream(stream);
  } catch (const ESimpleXMLError& e) {
    // Rejected input; what was read so far stays in the document and is released with it.
    outcome = "error: " + e.Message() + " at " + std::to_string(e.Offset()) + " (" + std::to_string(e.Line()) +
              ":" + std::to_string(e.Column()) + ")";
  }
  (void)doc.Root().CountElements();
  return outcome + ", stream at " + std::to_string(stream.Position());
}

// Every source must end alike: the same outcome, the same tree.
void CompareSources(const TSimpleXML& inMemory, const std::string& inMemoryOutcome, const std::string& input) {
  for (Source source : {Source::Buffered, Source::Trickle}) {
    TSimpleXML other;
    other.SetOptions(inMemory.Options());
    const std::string outcome = Load(other, input, source);
    std::string difference;
    if (outcome != inMemoryOutcome)
      difference = "from memory: \"" + inMemoryOutcome + "\", fetched: \"" + outcome + "\"";
    else
      difference = roundtrip::DocumentDifference(inMemory, other);
    if (difference.empty()) continue;
    std::fprintf(stderr, "reading from memory and fetching differ: %s\n", difference.c_str());
    std::abort();
  }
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
    const std::string outcome = Load(doc, input, Source::Memory);
    CompareSources(doc, outcome, input);
    WriteThenRead(doc);
  }
  // The buffered path, with every event assigned.
  TSimpleXML doc;
  std::int64_t reports = 0;
  doc.SetOnLoadProgress([&](TSimpleXML&, std::int32_t, std::int32_t) { ++reports; });
  doc.SetOnTagParsed([&](TSimpleXML&, const std::string&) { ++reports; });
  doc.SetOnValueParsed([&](TSimpleXML&, const std::string&, const std::string&) { ++reports; });
  Load(doc, input, Source::Trickle);
  return 0;
}
