#pragma once
// Internal to the model: releasing a document's whole tree together with its arena.

namespace korvane {

class TSimpleXMLElem;
class TXmlArena;

namespace xmlmodel {

class TTreeRelease {
public:
  // When every piece that arena has handed out belongs to the tree under root (root included),
  // and the tree holds only the model's own kinds of element, all made in that arena: gives back
  // what the tree holds outside the arena, takes all pieces back at once and returns true. The
  // caller then lets go of root without releasing it. Otherwise changes nothing and returns
  // false: the tree is to be released element by element.
  static bool ReleaseWithArena(TSimpleXMLElem& root, TXmlArena& arena);
};

}  // namespace xmlmodel
}  // namespace korvane
