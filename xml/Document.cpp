// The document object: its root, prolog and settings.
#include "xml/SimpleXml.h"

namespace korvane {

TSimpleXML::TSimpleXML() : arena_(TXmlArena::Create()), prolog_(std::make_unique<TSimpleXMLElemsProlog>()) {
  try {
    root_ = TSimpleXMLElem::Make<TSimpleXMLElemClassic>(arena_, nullptr);
    root_->SetDocument(this);
  } catch (...) {
    root_.reset();
    arena_->Abandon();
    throw;
  }
}

TSimpleXML::~TSimpleXML() {
  root_.reset();
  prolog_.reset();
  arena_->Abandon();
}

void TSimpleXML::SetIndentString(std::string_view Value) {
  for (char c : Value)
    if (c != ' ' && c != '\t') return;
  indentString_.assign(Value);
}

}  // namespace korvane
