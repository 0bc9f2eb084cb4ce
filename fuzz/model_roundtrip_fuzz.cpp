// Documents built through the model rather than parsed: elements, comments, CDATA sections and
// attributes added, renamed, moved and deleted by a random program, under every option set. The
// writer either refuses the document or writes a text; when the document is one the writer can
// represent, that text reads back as the same tree, and writing it again gives the same text.
#include "xml/SimpleXml.h"

#include "tests/xml/WriterRoundTripSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace korvane;

// The text with bytes outside printable ASCII as \xNN, so that the report shows all of it.
std::string Visible(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if ((c >= 0x20 && c < 0x7F) || c == '\n') {
      shown += static_cast<char>(c);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      shown += code;
    }
  }
  return shown;
}

[[noreturn]] void Fail(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "%s\n%s\n", Visible(what).c_str(), Visible(text).c_str());
  std::abort();
}

std::string Name(FuzzedDataProvider& data) {
  static const char* const kNames[] = {"a", "B", "Count", "0", "x-y", "n_1", "a&b", "q\"", "\xE9", "x y", "p:q", ""};
  if (data.ConsumeBool()) return kNames[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
  return data.ConsumeRandomLengthString(6);
}

std::string Text(FuzzedDataProvider& data) {
  static const char* const kTexts[] = {"", "v", "a b", "<", "&amp;", "x\"y", "it's", "\xE9\xFF", "]]>", "--", " lead"};
  if (data.ConsumeBool()) return kTexts[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kTexts) - 1)];
  return data.ConsumeRandomLengthString(10);
}

bool HasAny(std::string_view text, std::string_view bytes) { return text.find_first_of(bytes) != std::string_view::npos; }

// Without value encoding the writer puts texts as they are: a value or attribute value holding
// '<' cannot come back, nor an attribute value holding both quote characters (one of them is
// written as an entity, which nothing decodes on reading).
bool PlainTextsFit(const TSimpleXMLElem& element) {
  if (element.ChildCount() == 0 && typeid(element) == typeid(TSimpleXMLElemClassic) && HasAny(element.Value(), "<"))
    return false;
  if (const TSimpleXMLProps* props = element.PropsIfAny())
    for (int i = 0; i < props->Count(); ++i)
      if (const std::string& value = props->Item(i)->Value();
          HasAny(value, "<") || (HasAny(value, "\"") && HasAny(value, "'")))
        return false;
  for (int i = 0; i < element.ChildCount(); ++i)
    if (!PlainTextsFit(*element.ChildrenIfAny()->Item(i))) return false;
  return true;
}

// Representable under the document's own options: the shapes the encoding writer can give back,
// and under no encoding only plain texts.
bool Representable(TSimpleXML& doc) {
  const TSimpleXMLOptions options = doc.Options();
  TSimpleXMLOptions encoded = options;
  encoded.Include(sxoAutoEncodeValue);
  doc.SetOptions(encoded);
  const bool shape = roundtrip::IsRepresentable(doc);
  doc.SetOptions(options);
  if (!shape) return false;
  if (options.Contains(sxoAutoEncodeValue) || options.Contains(sxoAutoEncodeEntity)) return true;
  return PlainTextsFit(doc.Root());
}

void Build(FuzzedDataProvider& data, TSimpleXML& doc) {
  std::vector<TSimpleXMLElem*> path{&doc.Root()};
  doc.Root().SetName(data.ConsumeBool() ? "Root" : Name(data));
  int steps = 0;
  while (data.remaining_bytes() > 0 && ++steps < 200) {
    TSimpleXMLElem& at = *path.back();
    switch (data.ConsumeIntegralInRange(0, 13)) {
      case 0:
      case 1: at.Children().Add(Name(data), Text(data)); break;
      case 2: path.push_back(&at.Children().Add(Name(data))); break;
      case 3:
        if (path.size() > 1) path.pop_back();
        break;
      case 4: at.Children().Append(at.Children().MakeElement<TSimpleXMLElemComment>()).SetValue(Text(data)); break;
      case 5: at.Children().Append(at.Children().MakeElement<TSimpleXMLElemCData>()).SetValue(Text(data)); break;
      case 6: at.Props().Add(Name(data), Text(data)); break;
      case 7: at.SetName(Name(data)); break;
      case 8: at.SetValue(Text(data)); break;
      case 9: at.SetPrefix(data.ConsumeBool() ? "ns" : Name(data)); break;
      case 10:
        if (at.ChildCount() > 0) at.Children().Delete(data.ConsumeIntegralInRange(0, at.ChildCount() - 1));
        break;
      case 11:
        if (at.ChildCount() > 0) {
          // Only ordinary elements are worked on: the others have no names, attributes or children.
          TSimpleXMLElem* child = at.ChildrenIfAny()->Item(data.ConsumeIntegralInRange(0, at.ChildCount() - 1));
          if (typeid(*child) == typeid(TSimpleXMLElemClassic)) path.push_back(child);
        }
        break;
      case 12: {
        // Moves an element of this branch (not an ancestor) below the current one.
        if (path.size() < 2) break;
        TSimpleXMLElem& parent = *path[path.size() - 2];
        TSimpleXMLElem* sibling = parent.ChildrenIfAny()->Item(data.ConsumeIntegralInRange(0, parent.ChildCount() - 1));
        if (sibling == &at) break;
        try {
          at.Children().Append(*sibling);
        } catch (const ESimpleXMLError&) {
        }
        break;
      }
      default:
        if (TSimpleXMLElemHeader* header = doc.Prolog().FindDeclaration()) {
          header->SetVersion(data.ConsumeBool() ? "1.0" : Text(data));
          header->SetEncoding(data.ConsumeBool() ? "iso-8859-1" : Text(data));
        } else {
          auto comment = TSimpleXMLElem::Make<TSimpleXMLElemComment>(nullptr, nullptr);
          comment->SetValue(Text(data));
          doc.Prolog().Add(std::move(comment));
        }
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  static const TSimpleXMLOptions kOptionSets[] = {
      TSimpleXMLOptions{sxoAutoIndent, sxoAutoEncodeValue, sxoAutoEncodeEntity},
      TSimpleXMLOptions{sxoAutoEncodeValue},
      TSimpleXMLOptions{sxoAutoIndent, sxoAutoEncodeEntity},
      TSimpleXMLOptions{sxoAutoIndent},
      TSimpleXMLOptions{},
  };
  TSimpleXML doc;
  doc.SetOptions(kOptionSets[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kOptionSets) - 1)]);
  if (data.ConsumeBool()) doc.SetIndentString(data.ConsumeBool() ? "\t" : " ");
  Build(data, doc);

  std::string text;
  try {
    text = doc.WriteToString();
  } catch (const ESimpleXMLError&) {
    // The writer refuses what it cannot write faithfully.
    return 0;
  }
  if (!Representable(doc)) return 0;
  TSimpleXML back;
  back.SetOptions(doc.Options());
  back.SetIndentString(doc.IndentString());
  try {
    back.ReadFromString(text);
  } catch (const ESimpleXMLError& e) {
    Fail("the written text does not read: " + e.Message(), text);
  }
  const std::string difference = roundtrip::DocumentDifference(doc, back);
  if (!difference.empty()) Fail("write-then-read changed the document: " + difference, text);
  if (back.WriteToString() != text) Fail("writing the document read back gives another text", text);
  return 0;
}
