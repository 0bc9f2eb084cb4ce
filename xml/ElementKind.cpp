// The element kinds: told apart by their exact class.

#include "xml/ElementKind.h"

namespace korvane::xmldetail {

// Compares the dynamic types with ==, so a descendant of one of these classes matches none of them
// and ends as Other. Classic is tested again because the shortcut in KindOf compares type_info
// addresses, and one type may have more than one type_info object across shared libraries.
Kind KindOfOther(const TSimpleXMLElem& Element) {
  const std::type_info& type = typeid(Element);
  if (type == typeid(TSimpleXMLElemClassic)) return Kind::Classic;
  if (type == typeid(TSimpleXMLElemText)) return Kind::Text;
  if (type == typeid(TSimpleXMLElemComment)) return Kind::Comment;
  if (type == typeid(TSimpleXMLElemCData)) return Kind::CData;
  if (type == typeid(TSimpleXMLElemHeader)) return Kind::Header;
  if (type == typeid(TSimpleXMLElemDocType)) return Kind::DocType;
  if (type == typeid(TSimpleXMLElemSheet)) return Kind::Sheet;
  return Kind::Other;
}

// Exact classes are settled first, without a cast. The casts then accept descendants, and the
// first that succeeds decides: a caller's class derived from TSimpleXMLElemClassic is Other to
// KindOf but Classic here.
Kind NearestKind(const TSimpleXMLElem& Element) {
  const Kind kind = KindOf(Element);
  if (kind != Kind::Other) return kind;
  if (dynamic_cast<const TSimpleXMLElemClassic*>(&Element) != nullptr) return Kind::Classic;
  if (dynamic_cast<const TSimpleXMLElemText*>(&Element) != nullptr) return Kind::Text;
  if (dynamic_cast<const TSimpleXMLElemComment*>(&Element) != nullptr) return Kind::Comment;
  if (dynamic_cast<const TSimpleXMLElemCData*>(&Element) != nullptr) return Kind::CData;
  if (dynamic_cast<const TSimpleXMLElemHeader*>(&Element) != nullptr) return Kind::Header;
  if (dynamic_cast<const TSimpleXMLElemDocType*>(&Element) != nullptr) return Kind::DocType;
  if (dynamic_cast<const TSimpleXMLElemSheet*>(&Element) != nullptr) return Kind::Sheet;
  return Kind::Other;
}

}  // namespace korvane::xmldetail
