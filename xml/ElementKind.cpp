// The element kinds: told apart by their exact class.

#include "xml/ElementKind.h"

namespace korvane::xmldetail {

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

}  // namespace korvane::xmldetail
