#pragma once
// Internal to the model: the words through which an element reaches the rest of the tree.
//
// Upward, an element needs its parent and the list that holds it; while a list holds it, its
// parent is that list's parent, so one word names the list when there is one and the parent
// otherwise. Downward, most elements own nothing, many own a child list, and few own anything
// more (attributes, a prefix, a document, an entry name of their own): one word names the child
// list, or the extras that hold the list beside the rest, and it shares its room with the value.

#include "platform/Export.h"
#include "xml/detail/PackedText.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace korvane {

class TSimpleXML;
class TSimpleXMLElem;
class TSimpleXMLElems;
class TSimpleXMLProps;
class TNameIndex;

namespace xmldetail {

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

// What few elements have. The child list is here too once the extras exist. The extras of an
// element in an arena are in the arena's ring of objects (see TXmlArena::AdoptObject).
struct KORVANE_XML_EXPORT TElemExtras : TXmlArena::Link {
  TElemExtras();
  ~TElemExtras();
  TElemExtras(const TElemExtras&) = delete;
  TElemExtras& operator=(const TElemExtras&) = delete;

  std::unique_ptr<TSimpleXMLElems> children;
  // The name index of a long child list, once searched: few lists have one, so it lives here
  // rather than in every list.
  std::unique_ptr<TNameIndex> childIndex;
  std::unique_ptr<TSimpleXMLProps> props;
  std::string prefix;
  TSimpleXML* document = nullptr;
  // The entry name in the holding list, when it is not the element's name.
  bool entryNamed = false;
  std::string entryName;
};

// What lies below an element, in one word that owns it: its child list, or the extras (marked by
// bit 1) that hold the list beside the rest, or nothing. The objects are aligned to 8 bytes, so the
// word's lowest byte is even: it shares its room with a value held in place, whose first byte is
// odd (see TElemBody).
class TOwnedBelow {
public:
  TOwnedBelow() = default;
  ~TOwnedBelow() { Reset(); }
  TOwnedBelow(const TOwnedBelow&) = delete;
  TOwnedBelow& operator=(const TOwnedBelow&) = delete;

  bool Empty() const { return bits_ == 0; }
  TSimpleXMLElems* Children() const {
    if ((bits_ & kExtras) == 0) return reinterpret_cast<TSimpleXMLElems*>(bits_);
    return Extras()->children.get();
  }
  TElemExtras* Extras() const {
    return (bits_ & kExtras) != 0 ? reinterpret_cast<TElemExtras*>(bits_ & ~kExtras) : nullptr;
  }
  // Takes list as the child list, where nothing is yet.
  void SetChildren(std::unique_ptr<TSimpleXMLElems> list) noexcept {
    bits_ = reinterpret_cast<std::uintptr_t>(list.release());
  }
  // Takes extras, which take in the child list there may be.
  void SetExtras(std::unique_ptr<TElemExtras> extras) noexcept {
    extras->children = TakeChildren();
    bits_ = reinterpret_cast<std::uintptr_t>(extras.release()) | kExtras;
  }
  // Releases what it owns.
  void Reset() noexcept {
    if (TElemExtras* extras = Extras())
      std::unique_ptr<TElemExtras> owned(extras);
    else
      std::unique_ptr<TSimpleXMLElems> owned(reinterpret_cast<TSimpleXMLElems*>(bits_));
    bits_ = 0;
  }

private:
  static constexpr std::uintptr_t kExtras = 2;
  // The child list held alone (no extras), handed to the caller.
  std::unique_ptr<TSimpleXMLElems> TakeChildren() noexcept {
    std::unique_ptr<TSimpleXMLElems> list(reinterpret_cast<TSimpleXMLElems*>(bits_));
    bits_ = 0;
    return list;
  }

  std::uintptr_t bits_ = 0;
};

// An element's value and what lies below it, in two words. Most elements hold a short value and
// nothing below, or a child list and no value, so the two share the room:
//  - first byte odd: a value of up to 15 bytes held in place, as a 16-byte packed text, and
//    nothing below;
//  - otherwise the first word is a TOwnedBelow and the second holds the value as an 8-byte packed
//    text.
// The value's record, as any packed text's, comes from the arena the owner names with every
// change, and goes back through ReleaseValue.
class KORVANE_XML_EXPORT TElemBody {
public:
  // The second word is cleared too, though an empty value in place never reads it: so the
  // compiler, too, can see that nothing is read before it is written.
  TElemBody() : bytes_{} { Short::Clear(bytes_); }
  ~TElemBody() {
    if (!IsShort()) Below().~TOwnedBelow();
  }
  TElemBody(const TElemBody&) = delete;
  TElemBody& operator=(const TElemBody&) = delete;

  std::string_view Value() const { return IsShort() ? Short::View(bytes_) : Tail::View(bytes_ + kWord); }
  // Writes the value at to and returns its end; up to 16 bytes past it may be overwritten (see
  // TPackedBytes::CopyOut).
  char* CopyValueOut(char* to) const {
    return IsShort() ? Short::CopyOut(bytes_, to) : Tail::CopyOut(bytes_ + kWord, to);
  }
  // The bytes of the record that holds the value, or 0.
  std::size_t ValueRecordSize() const { return IsShort() ? 0 : Tail::RecordSize(bytes_ + kWord); }
  // text may be a view of the value itself.
  void SetValue(std::string_view text, TXmlArena* arena) {
    if (IsShort()) {
      if (text.size() <= Short::InPlaceMax) {
        Short::Assign(bytes_, text, arena);  // in place before and after
        return;
      }
    } else if (text.empty() && Tail::Empty(bytes_ + kWord)) {
      return;  // an element with children and no value, as most have
    }
    SetValueElsewhere(text, arena);
  }
  // Back to the empty value.
  void ReleaseValue(TXmlArena* arena) {
    if (IsShort())
      Short::Clear(bytes_);
    else
      Tail::Release(bytes_ + kWord, arena);
  }

  TSimpleXMLElems* Children() const { return IsShort() ? nullptr : Below().Children(); }
  TElemExtras* Extras() const { return IsShort() ? nullptr : Below().Extras(); }
  // Takes list as the child list; there must be none yet. A value held in place moves to the
  // second word first (into a record of arena's when it is longer than 7 bytes).
  void SetChildren(std::unique_ptr<TSimpleXMLElems> list, TXmlArena* arena) {
    if (Short::Empty(bytes_)) {  // no value and nothing below, as for most elements given children
      ::new (bytes_) TOwnedBelow();
      Tail::Clear(bytes_ + kWord);
      Below().SetChildren(std::move(list));
      return;
    }
    SetChildrenBesideValue(std::move(list), arena);
  }
  TElemExtras& MakeExtras(TXmlArena* arena);
  // Releases the child list and the extras; the value stays.
  void ReleaseBelow() noexcept {
    if (!IsShort()) Below().Reset();
  }

private:
  using Short = TPackedBytes<16>;
  using Tail = TPackedBytes<8>;
  static constexpr std::size_t kWord = sizeof(std::uintptr_t);
  static_assert(sizeof(TOwnedBelow) == kWord);

  bool IsShort() const { return Short::InPlace(bytes_); }
  // The first word while the value is not held in place.
  TOwnedBelow& Below() { return *std::launder(reinterpret_cast<TOwnedBelow*>(bytes_)); }
  const TOwnedBelow& Below() const { return *std::launder(reinterpret_cast<const TOwnedBelow*>(bytes_)); }
  // Frees the first word for what lies below: the value moves to the second.
  void MakeRoomBelow(TXmlArena* arena);
  void SetValueElsewhere(std::string_view text, TXmlArena* arena);
  void SetChildrenBesideValue(std::unique_ptr<TSimpleXMLElems> list, TXmlArena* arena);

  alignas(8) unsigned char bytes_[2 * kWord];
};

}  // namespace xmldetail
}  // namespace korvane
