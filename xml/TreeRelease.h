#pragma once
// Internal to the model: releasing a document's whole tree together with its arena.

#include <memory>

namespace korvane {

class TSimpleXMLElem;
class TSimpleXMLElemClassic;

namespace xmldetail {

class TXmlArena;

class TTreeRelease {
public:
  // Releases the tree under root, and root with it: with its arena where it can (see
  // ReleaseWithArena), else element by element.
  static void Release(std::unique_ptr<TSimpleXMLElemClassic>& root, TXmlArena& arena);

  // When every piece that arena has handed out belongs to the tree under root (root included),
  // and the tree holds only the model's own kinds of element, all made in that arena: gives back
  // what the tree holds outside the arena, takes all pieces back at once and returns true. The
  // caller then lets go of root without releasing it. Otherwise changes nothing and returns
  // false: the tree is to be released element by element. Only an arena that may be mixed (see
  // TXmlArena::Mixed) costs a walk over the tree to tell.
  static bool ReleaseWithArena(TSimpleXMLElem& root, TXmlArena& arena);

private:
  // Whether element is of the model's own kinds and was made in arena.
  static bool MadeThere(const TSimpleXMLElem& element, const TXmlArena& arena);
  // Whether the tree under root holds every piece the arena has handed out, and only elements
  // made there as above. Only reads.
  static bool HoldsEveryPiece(TSimpleXMLElem& root, const TXmlArena& arena);
};

}  // namespace xmldetail
}  // namespace korvane
