#pragma once
// A compact text of an element tree for comparisons: Name, "=value" when there is a value, and the
// children in parentheses: Configuration(A(B=x),Count=3).

#include "xml/SimpleXml.h"

#include <string>

namespace korvane::testing {

inline std::string TreeText(TSimpleXMLElem& element) {
  std::string text(element.Name());
  if (!element.Value().empty()) text += "=" + std::string(element.Value());
  if (element.ChildCount() > 0) {
    text += "(";
    for (int i = 0; i < element.ChildCount(); ++i) {
      if (i > 0) text += ",";
      text += TreeText(*element.Children().Item(i));
    }
    text += ")";
  }
  return text;
}

inline std::string TreeText(TSimpleXML& document) { return TreeText(document.Root()); }

}  // namespace korvane::testing
