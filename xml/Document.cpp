// The document object: its root, prolog and settings.
#include "xml/SimpleXml.h"

namespace korvane {

TSimpleXML::TSimpleXML()
    : root_(std::make_unique<TSimpleXMLElemClassic>(nullptr)), prolog_(std::make_unique<TSimpleXMLElemsProlog>()) {
  root_->document_ = this;
}

TSimpleXML::~TSimpleXML() {
  root_.reset();
  prolog_.reset();
}

void TSimpleXML::SetIndentString(std::string_view Value) {
  for (char c : Value)
    if (c != ' ' && c != '\t') return;
  indentString_.assign(Value);
}

}  // namespace korvane
