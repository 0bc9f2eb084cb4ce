#pragma once
// Which documents the writer can represent, and a comparison of two document trees. Shared by
// the round-trip property test and the parse fuzz target's write-then-read check.
//
// A document is representable when reading back what the writer wrote gives the same tree. With
// sxoAutoEncodeValue among the options and no encoding or decoding handlers that holds for:
//   - a prolog of declarations, DOCTYPEs, stylesheets and comments, whose texts do not end their
//     construct early (they are written without encoding);
//   - a named root and, below it, ordinary elements, comments and CDATA sections (a text element
//     is written on a line of its own, whose line break and indent the reader keeps as text);
//   - element names and prefixes of bytes that the reader takes into a name and the encoder leaves
//     alone; attribute names and prefixes of letters, digits, '_' and '-';
//   - values of elements without children that the reader keeps as they are (no leading white
//     space, no run of blanks); elements with children have no value;
//   - attribute values of any bytes.

#include "xml/SimpleXml.h"

#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace korvane::roundtrip {

inline bool IsWhitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool IsAttributeNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// An element name or prefix: read back byte for byte, and not changed by the encoder.
inline bool IsRepresentableElementName(std::string_view name) {
  if (name.empty() || name[0] == '!' || name[0] == '?') return false;
  for (unsigned char c : name) {
    if (IsWhitespace(c) || c >= 0x80) return false;
    switch (c) {
      case '/': case ':': case '>': case '<': case '&': case '"': case '\'': return false;
      default: break;
    }
  }
  return true;
}

inline bool IsRepresentableAttributeName(std::string_view name, bool mayBeEmpty) {
  if (name.empty()) return mayBeEmpty;
  for (unsigned char c : name)
    if (!IsAttributeNameChar(c)) return false;
  return true;
}

// The value of an element without children, written between its tags.
inline bool IsRepresentableElementValue(std::string_view value) {
  if (value.empty()) return true;
  if (IsWhitespace(static_cast<unsigned char>(value[0]))) return false;
  return value.find("  ") == std::string_view::npos;
}

inline bool IsRepresentableComment(std::string_view value) {
  return value.find("--") == std::string_view::npos && (value.empty() || value.back() != '-');
}

// Prolog attribute values and declaration texts are written without encoding, in double quotes or,
// when they hold one, in apostrophes; one with both quote characters cannot be enclosed.
inline bool IsRepresentableUnencodedAttribute(std::string_view value) {
  return value.find('"') == std::string_view::npos || value.find('\'') == std::string_view::npos;
}

inline bool IsRepresentableDocType(std::string_view value) {
  if (value.find_first_of("<>[]") != std::string_view::npos) return false;
  return value.empty() || (static_cast<unsigned char>(value.front()) > ' ' && static_cast<unsigned char>(value.back()) > ' ');
}

inline bool HasRepresentableAttributes(const TSimpleXMLElem& element, bool encoded) {
  const TSimpleXMLProps* props = element.PropsIfAny();
  if (props == nullptr) return true;
  for (int i = 0; i < props->Count(); ++i) {
    const TSimpleXMLProp& prop = *props->Item(i);
    if (!IsRepresentableAttributeName(prop.Name(), false) || !IsRepresentableAttributeName(prop.Prefix(), true)) return false;
    if (!encoded && !IsRepresentableUnencodedAttribute(prop.Value())) return false;
  }
  return true;
}

inline bool IsRepresentable(const TSimpleXML& doc) {
  if (!doc.Options().Contains(sxoAutoEncodeValue) || doc.OnEncodeValue() || doc.OnDecodeValue() ||
      doc.OnEncodeStream() || doc.OnDecodeStream())
    return false;
  for (int i = 0; i < doc.Prolog().Count(); ++i) {
    const TSimpleXMLElem& entry = *doc.Prolog().Item(i);
    const std::type_info& type = typeid(entry);
    if (type == typeid(TSimpleXMLElemHeader)) {
      const auto& header = static_cast<const TSimpleXMLElemHeader&>(entry);
      if (!IsRepresentableUnencodedAttribute(header.Version()) || !IsRepresentableUnencodedAttribute(header.Encoding()))
        return false;
    } else if (type == typeid(TSimpleXMLElemComment)) {
      if (!IsRepresentableComment(entry.Value())) return false;
    } else if (type == typeid(TSimpleXMLElemDocType)) {
      if (!IsRepresentableDocType(entry.Value())) return false;
    } else if (type == typeid(TSimpleXMLElemSheet)) {
      if (!HasRepresentableAttributes(entry, false)) return false;
    } else {
      return false;
    }
  }

  // (element, the element whose list holds it)
  std::vector<std::pair<const TSimpleXMLElem*, const TSimpleXMLElem*>> pending{{&doc.Root(), nullptr}};
  while (!pending.empty()) {
    const auto [at, holder] = pending.back();
    const TSimpleXMLElem& element = *at;
    pending.pop_back();
    const std::type_info& type = typeid(element);
    // An element moved in from elsewhere takes its encoding from its own parents.
    if (element.Parent() != holder) return false;
    if (type == typeid(TSimpleXMLElemComment)) {
      if (!IsRepresentableComment(element.Value())) return false;
      continue;
    }
    if (type == typeid(TSimpleXMLElemCData)) {
      if (element.Value().find("]]>") != std::string::npos) return false;
      continue;
    }
    if (type != typeid(TSimpleXMLElemClassic)) return false;
    if (!IsRepresentableElementName(element.Name())) return false;
    if (!element.Prefix().empty() && !IsRepresentableElementName(element.Prefix())) return false;
    if (!HasRepresentableAttributes(element, true)) return false;
    if (element.ChildCount() > 0) {
      if (!element.Value().empty()) return false;
      for (int i = element.ChildCount() - 1; i >= 0; --i) pending.emplace_back(element.ChildrenIfAny()->Item(i), &element);
    } else if (!IsRepresentableElementValue(element.Value())) {
      return false;
    }
  }
  return true;
}

inline std::string KindName(const TSimpleXMLElem& element) {
  const std::type_info& type = typeid(element);
  if (type == typeid(TSimpleXMLElemClassic)) return "element";
  if (type == typeid(TSimpleXMLElemText)) return "text";
  if (type == typeid(TSimpleXMLElemComment)) return "comment";
  if (type == typeid(TSimpleXMLElemCData)) return "cdata";
  if (type == typeid(TSimpleXMLElemHeader)) return "declaration";
  if (type == typeid(TSimpleXMLElemDocType)) return "doctype";
  if (type == typeid(TSimpleXMLElemSheet)) return "stylesheet";
  return "other";
}

// Empty when both elements (with their subtrees) carry the same kinds, names, prefixes, values
// and attributes; otherwise where they first differ.
inline std::string ElementDifference(const TSimpleXMLElem& first, const TSimpleXMLElem& second) {
  std::vector<std::pair<const TSimpleXMLElem*, const TSimpleXMLElem*>> pending{{&first, &second}};
  while (!pending.empty()) {
    auto [a, b] = pending.back();
    pending.pop_back();
    const std::string where = KindName(*a) + " '" + a->FullName() + "'";
    if (typeid(*a) != typeid(*b)) return where + ": kind " + KindName(*b);
    if (a->Name() != b->Name() || a->Prefix() != b->Prefix()) return where + ": name '" + b->FullName() + "'";
    if (a->Value() != b->Value()) return where + ": value '" + std::string(a->Value()) + "' became '" + std::string(b->Value()) + "'";
    if (const auto* header = dynamic_cast<const TSimpleXMLElemHeader*>(a)) {
      const auto& other = static_cast<const TSimpleXMLElemHeader&>(*b);
      if (header->Version() != other.Version() || header->Encoding() != other.Encoding() ||
          header->Standalone() != other.Standalone())
        return where + ": declaration fields";
    } else {
      const int propCount = a->PropsIfAny() ? a->PropsIfAny()->Count() : 0;
      if (propCount != (b->PropsIfAny() ? b->PropsIfAny()->Count() : 0)) return where + ": number of attributes";
      for (int i = 0; i < propCount; ++i) {
        const TSimpleXMLProp& p = *a->PropsIfAny()->Item(i);
        const TSimpleXMLProp& q = *b->PropsIfAny()->Item(i);
        if (p.Name() != q.Name() || p.Prefix() != q.Prefix() || p.Value() != q.Value())
          return where + ": attribute '" + p.Name() + "'";
      }
    }
    if (a->ChildCount() != b->ChildCount()) return where + ": number of children";
    for (int i = a->ChildCount() - 1; i >= 0; --i)
      pending.emplace_back(a->ChildrenIfAny()->Item(i), b->ChildrenIfAny()->Item(i));
  }
  return {};
}

inline std::string DocumentDifference(const TSimpleXML& first, const TSimpleXML& second) {
  if (first.Prolog().Count() != second.Prolog().Count()) return "number of prolog entries";
  for (int i = 0; i < first.Prolog().Count(); ++i) {
    std::string difference = ElementDifference(*first.Prolog().Item(i), *second.Prolog().Item(i));
    if (!difference.empty()) return "prolog " + difference;
  }
  return ElementDifference(first.Root(), second.Root());
}

}  // namespace korvane::roundtrip
