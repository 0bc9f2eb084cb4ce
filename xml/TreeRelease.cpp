// Releasing a document's tree at once: the arena takes all its pieces back together instead of
// one by one, with what they hold on the heap.
#include "xml/TreeRelease.h"

#include "xml/ElementKind.h"
#include "xml/SimpleXml.h"
#include "xml/TreeChanges.h"

#include <vector>

namespace korvane::xmldetail {

bool TTreeRelease::MadeThere(const TSimpleXMLElem& element, const TXmlArena& arena) {
  return element.up_.InArena() && &TXmlArena::Of(&element) == &arena && KeepsOnlyTheBase(KindOf(element));
}

bool TTreeRelease::HoldsEveryPiece(TSimpleXMLElem& root, const TXmlArena& arena) {
  std::size_t pieces = 0;
  std::vector<TSimpleXMLElem*> pending{&root};
  auto textPieces = [&](std::size_t recordSize) {
    if (recordSize != 0 && recordSize <= TXmlArena::MaxPiece) ++pieces;
  };
  while (!pending.empty()) {
    TSimpleXMLElem* element = pending.back();
    pending.pop_back();
    if (!MadeThere(*element, arena)) return false;
    ++pieces;
    textPieces(element->name_.RecordSize());
    textPieces(element->body_.ValueRecordSize());
    if (const TSimpleXMLElems* children = element->ChildrenIfAny()) {
      if (!children->parent_.Flag() || &TXmlArena::Of(children) != &arena) return false;
      ++pieces;
      if (children->entries_.HasArray() && children->entries_.InArena()) ++pieces;
      for (TSimpleXMLElem* child : children->entries_) pending.push_back(child);
    }
  }
  return pieces == arena.PiecesInUse();
}

void TTreeRelease::Release(std::unique_ptr<TSimpleXMLElemClassic>& root, TXmlArena& arena) {
  if (ReleaseWithArena(*root, arena))
    static_cast<void>(root.release());  // its memory went with the arena's pieces
  else
    root.reset();
}

bool TTreeRelease::ReleaseWithArena(TSimpleXMLElem& root, TXmlArena& arena) {
  // Until the arena is mixed, the tree holds every piece: no walk needs to prove it.
  if (!MadeThere(root, arena) || (arena.Mixed() && !HoldsEveryPiece(root, arena))) return false;
  // The extras go with what they hold (attributes, name indexes, prefixes), all but the child
  // lists, which are pieces; the heap blocks go with the pieces.
  while (TXmlArena::Link* link = arena.TakeObject()) {
    std::unique_ptr<TElemExtras> extras(static_cast<TElemExtras*>(link));
    static_cast<void>(extras->children.release());  // a piece, which goes with the rest
  }
  // The tree leaves every walk's reach, as when a list is cleared.
  xmldetail::NoteChange();
  arena.ForgetPieces();
  return true;
}

}  // namespace korvane::xmldetail
