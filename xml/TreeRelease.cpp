// Releasing a document's tree at once: one walk that only reads, then the arena takes all its
// pieces back together instead of one by one.
#include "xml/TreeRelease.h"

#include "xml/SimpleXml.h"
#include "xml/TreeChanges.h"

#include <typeinfo>
#include <vector>

namespace korvane::xmlmodel {

namespace {

// The kinds whose release is the base element's alone: nothing of theirs needs a destructor.
bool PlainKind(const TSimpleXMLElem& element) {
  const std::type_info& type = typeid(element);
  if (&type == &typeid(TSimpleXMLElemClassic) || &type == &typeid(TSimpleXMLElemText)) return true;
  return type == typeid(TSimpleXMLElemClassic) || type == typeid(TSimpleXMLElemText) ||
         type == typeid(TSimpleXMLElemComment) || type == typeid(TSimpleXMLElemCData);
}

}  // namespace

bool TTreeRelease::ReleaseWithArena(TSimpleXMLElem& root, TXmlArena& arena) {
  // The walk counts the pieces of the tree and notes the elements that hold something outside
  // the arena (heap texts, heap slot arrays, name indexes, extras); it changes nothing, so that
  // the tree can still be released the ordinary way when it does not qualify.
  std::size_t pieces = 0;
  std::vector<TSimpleXMLElem*> pending{&root};
  std::vector<TSimpleXMLElem*> outside;
  auto textPieces = [&](std::size_t recordSize, bool& heap) {
    if (recordSize == 0) return;
    if (recordSize <= TXmlArena::MaxPiece)
      ++pieces;
    else
      heap = true;
  };
  while (!pending.empty()) {
    TSimpleXMLElem* element = pending.back();
    pending.pop_back();
    if (!element->up_.InArena() || &TXmlArena::Of(element) != &arena || !PlainKind(*element)) return false;
    ++pieces;
    bool heap = element->body_.Extras() != nullptr;
    textPieces(element->name_.RecordSize(), heap);
    textPieces(element->body_.ValueRecordSize(), heap);
    if (const TSimpleXMLElems* children = element->ChildrenIfAny()) {
      if (!children->parent_.Flag() || &TXmlArena::Of(children) != &arena) return false;
      ++pieces;
      if (children->entries_.HasArray()) {
        if (children->entries_.InArena())
          ++pieces;
        else
          heap = true;
      }
      for (TSimpleXMLElem* child : children->entries_) pending.push_back(child);
    }
    if (heap) outside.push_back(element);
  }
  if (pieces != arena.PiecesInUse()) return false;

  for (TSimpleXMLElem* element : outside) {
    if (element->name_.RecordSize() > TXmlArena::MaxPiece) element->name_.Release(nullptr);
    if (element->body_.ValueRecordSize() > TXmlArena::MaxPiece) element->body_.ReleaseValue(nullptr);
    if (TSimpleXMLElems* children = element->ChildrenIfAny()) {
      if (children->entries_.HasArray() && !children->entries_.InArena()) children->entries_.Release();
    }
    element->body_.AbandonChildren();
  }
  // The tree leaves every walk's reach, as when a list is cleared.
  xmltree::NoteChange();
  arena.ForgetPieces();
  return true;
}

}  // namespace korvane::xmlmodel
