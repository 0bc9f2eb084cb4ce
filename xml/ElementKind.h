#pragma once
// Internal: the one place where the model's own element classes and its own document class are
// told apart from each other and from classes of a caller's. The writer, the release of a tree,
// the reader and the XML storage all dispatch through it; a class of a caller's (a descendant of
// one of the kinds included) is Other and takes the general road through its virtual operations.

#include "xml/SimpleXml.h"

#include <typeinfo>

namespace korvane::xmldetail {

enum class Kind { Classic, Text, Comment, CData, Header, DocType, Sheet, Other };

Kind KindOfOther(const TSimpleXMLElem& Element);

// The kind of Element when its class is exactly one of the model's own, else Other.
inline Kind KindOf(const TSimpleXMLElem& Element) {
  // Ordinary elements are nearly all there is: an identity test of the type settles them.
  if (&typeid(Element) == &typeid(TSimpleXMLElemClassic)) return Kind::Classic;
  return KindOfOther(Element);
}

// The kind of Element, or for a class of a caller's the kind it descends from (Other when none):
// what its own writer does when the class leaves writing to the kind's.
Kind NearestKind(const TSimpleXMLElem& Element);

// Whether an element of Kind keeps nothing beyond what every element has (name, value, prefix,
// lists): releasing it is the base element's work alone.
constexpr bool KeepsOnlyTheBase(Kind K) {
  return K == Kind::Classic || K == Kind::Text || K == Kind::Comment || K == Kind::CData;
}

// Whether Document is exactly the model's own document class: then its EncodeValue and
// DecodeValue are the library's own and need no call when no handler is set.
inline bool IsOwnDocument(const TSimpleXML& Document) { return typeid(Document) == typeid(TSimpleXML); }

}  // namespace korvane::xmldetail
