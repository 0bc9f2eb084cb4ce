#pragma once
// Internal to the model: the two words through which an element reaches the rest of the tree.
//
// Upward, an element needs its parent and the list that holds it; while a list holds it, its
// parent is that list's parent, so one word names the list when there is one and the parent
// otherwise. Downward, most elements own nothing, many own a child list, and few own anything
// more (attributes, a prefix, a document, an entry name of their own): one word names the child
// list, or the extras that hold the list beside the rest.

#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

class TSimpleXML;
class TSimpleXMLElem;
class TSimpleXMLElems;
class TSimpleXMLProps;

namespace xmlmodel {

// The holding list or the parent, and three flags in the low bits (both kinds of object are
// aligned to 8 bytes).
class TUpLink {
public:
  // Whether the element lives in an arena; set once, when it is made, and kept.
  bool InArena() const { return (bits_ & kInArena) != 0; }
  void SetInArena() { bits_ |= kInArena; }
  // The list that holds the element, or none.
  TSimpleXMLElems* Holder() const { return Held() ? reinterpret_cast<TSimpleXMLElems*>(bits_ & kPointer) : nullptr; }
  // Whether the holding list took the element in through Append (it is the OwnerList).
  bool Appended() const { return (bits_ & kAppended) != 0; }
  // The parent of an element no list holds.
  TSimpleXMLElem* FreeParent() const { return Held() ? nullptr : reinterpret_cast<TSimpleXMLElem*>(bits_ & kPointer); }
  bool Held() const { return (bits_ & kHeld) != 0; }

  void SetHolder(TSimpleXMLElems* list, bool appended) {
    bits_ = reinterpret_cast<std::uintptr_t>(list) | kHeld | (appended ? kAppended : 0) | (bits_ & kInArena);
  }
  void SetParent(TSimpleXMLElem* parent) { bits_ = reinterpret_cast<std::uintptr_t>(parent) | (bits_ & kInArena); }

private:
  static constexpr std::uintptr_t kInArena = 1;
  static constexpr std::uintptr_t kHeld = 2;
  static constexpr std::uintptr_t kAppended = 4;
  static constexpr std::uintptr_t kPointer = ~std::uintptr_t{7};
  std::uintptr_t bits_ = 0;
};

// What few elements have. The child list is here too once the extras exist.
struct TElemExtras {
  TElemExtras();
  ~TElemExtras();
  TElemExtras(const TElemExtras&) = delete;
  TElemExtras& operator=(const TElemExtras&) = delete;

  std::unique_ptr<TSimpleXMLElems> children;
  std::unique_ptr<TSimpleXMLProps> props;
  std::string prefix;
  TSimpleXML* document = nullptr;
  // The entry name in the holding list, when it is not the element's name.
  bool entryNamed = false;
  std::string entryName;
};

// Owns the child list and the extras of an element: one word naming the list, or the extras
// (marked by the lowest bit) that hold the list.
class TDownLink {
public:
  TDownLink() = default;
  ~TDownLink() { Reset(); }
  TDownLink(const TDownLink&) = delete;
  TDownLink& operator=(const TDownLink&) = delete;

  TSimpleXMLElems* Children() const {
    if ((bits_ & kExtras) == 0) return reinterpret_cast<TSimpleXMLElems*>(bits_);
    return Extras()->children.get();
  }
  TElemExtras* Extras() const {
    return (bits_ & kExtras) != 0 ? reinterpret_cast<TElemExtras*>(bits_ & ~kExtras) : nullptr;
  }
  // Takes list as the child list; there must be none yet.
  void SetChildren(std::unique_ptr<TSimpleXMLElems> list);
  TElemExtras& MakeExtras();
  // Releases the child list and the extras.
  void Reset() noexcept {
    if (bits_ != 0) Release();
  }
  // Lets go of the child list without releasing it (its memory goes with its arena) and releases
  // the extras.
  void AbandonChildren() noexcept;

private:
  static constexpr std::uintptr_t kExtras = 1;
  void Release() noexcept;
  std::uintptr_t bits_ = 0;
};

}  // namespace xmlmodel
}  // namespace korvane
