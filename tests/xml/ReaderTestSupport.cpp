/*
 * Turns elements, prologs and whole documents into one-line strings, so that the tests compare
 * what was read with plain string equality. Dump tells the special kinds apart by class, then
 * writes an ordinary element from its name, attributes and value and calls itself for the
 * children. MakeStream puts the same text behind either kind of stream, which lets a test run one
 * input along both paths.
 */
#include "ReaderTestSupport.h"

namespace korvane::readertest {

namespace {

std::string Attributes(const TSimpleXMLElem& element) {
  const TSimpleXMLProps* props = element.PropsIfAny();
  // A missing list and an empty one look the same, so no "()" appears.
  if (!props || props->Count() == 0) return {};
  std::string out = "(";
  for (int i = 0; i < props->Count(); ++i) {
    const TSimpleXMLProp& prop = *props->Item(i);
    if (i > 0) out += ", ";
    if (!prop.Prefix().empty()) out += prop.Prefix() + ":";
    out += prop.Name() + "=" + prop.Value();
  }
  return out + ")";
}

// Nothing is escaped: a quote inside the text appears as it is.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string Dump(const TSimpleXMLElem& element) {
  if (dynamic_cast<const TSimpleXMLElemText*>(&element)) return "#text" + Quoted(element.Value());
  if (dynamic_cast<const TSimpleXMLElemComment*>(&element)) return "#comment" + Quoted(element.Value());
  if (dynamic_cast<const TSimpleXMLElemCData*>(&element)) return "#cdata" + Quoted(element.Value());
  if (dynamic_cast<const TSimpleXMLElemDocType*>(&element)) return "!DOCTYPE" + Quoted(element.Value());
  if (dynamic_cast<const TSimpleXMLElemSheet*>(&element)) return "?sheet" + Attributes(element);
  // An empty encoding keeps its place between the commas, as in "?xml(1.0,,no)".
  if (auto* header = dynamic_cast<const TSimpleXMLElemHeader*>(&element))
    return "?xml(" + header->Version() + "," + header->Encoding() + "," + (header->Standalone() ? "yes" : "no") +
           ")" + Attributes(element);
  std::string out = element.FullName() + Attributes(element);
  if (!element.Value().empty()) out += "=" + Quoted(element.Value());
  const TSimpleXMLElems* children = element.ChildrenIfAny();
  if (children && children->Count() > 0) {
    out += "[";
    for (int i = 0; i < children->Count(); ++i) {
      if (i > 0) out += "; ";
      out += Dump(*children->Item(i));
    }
    out += "]";
  }
  return out;
}

std::string DumpProlog(const TSimpleXMLElemsProlog& prolog) {
  std::string out;
  for (int i = 0; i < prolog.Count(); ++i) {
    if (i > 0) out += "; ";
    out += Dump(*prolog.Item(i));
  }
  return out;
}

std::string Dump(const TSimpleXML& document) { return DumpProlog(document.Prolog()) + " | " + Dump(document.Root()); }

std::unique_ptr<TStream> MakeStream(StreamKind kind, std::string text) {
  if (kind == StreamKind::InMemory) return std::make_unique<TStringStream>(std::move(text));
  // No read limit is given, so the default, the largest size_t, lets each read through in full.
  return std::make_unique<TOpaqueStream>(std::move(text));
}

const char* StreamKindName(StreamKind kind) { return kind == StreamKind::InMemory ? "InMemory" : "Opaque"; }

}  // namespace korvane::readertest
