// The document object: its root, prolog and settings.
#include "xml/SimpleXml.h"
#include "xml/TreeRelease.h"

namespace korvane {

TSimpleXML::TSimpleXML() : arena_(xmldetail::TXmlArena::Create()), prolog_(std::make_unique<TSimpleXMLElemsProlog>()) {
  try {
    root_ = TSimpleXMLElem::MakeForTree<TSimpleXMLElemClassic>(arena_.get(), nullptr);
    root_->SetDocument(this);
  } catch (...) {
    root_.reset();
    throw;
  }
}

TSimpleXML::~TSimpleXML() {
  // The tree first, then the arena it lives in (declared before it, released after it). Where
  // the tree holds all the arena has handed out, both go at once.
  xmldetail::TTreeRelease::Release(root_, *arena_);
  prolog_.reset();
}

void TSimpleXML::ReleaseCachedMemory() noexcept { xmldetail::TXmlArena::ReleaseCachedSlabs(); }

void TSimpleXML::SetIndentString(std::string_view Value) {
  for (char c : Value)
    if (c != ' ' && c != '\t') return;
  indentString_.assign(Value);
}

}  // namespace korvane
