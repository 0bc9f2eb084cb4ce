// Elements of the document model: names, values, lists on first access, the typed accessors.
#include "xml/SimpleXml.h"
#include "xml/TreeChanges.h"

#include "platform/FloatText.h"
#include "platform/Inline.h"
#include "platform/Text.h"

#include <vector>

namespace korvane {

namespace xmldetail {

TElemExtras::TElemExtras() = default;

TElemExtras::~TElemExtras() {
  children.reset();  // the children go first, then the index and the attributes
  childIndex.reset();
  props.reset();
}

void TElemBody::MakeRoomBelow(xmldetail::TXmlArena* arena) {
  if (!IsShort()) return;
  // The value is copied out before anything changes: a failure leaves it where it was.
  unsigned char tail[kWord];
  Tail::Clear(tail);
  Tail::Assign(tail, Short::View(bytes_), arena);
  ::new (bytes_) TOwnedBelow();
  std::memcpy(bytes_ + kWord, tail, kWord);
}

void TElemBody::SetValueElsewhere(std::string_view text, xmldetail::TXmlArena* arena) {
  if (IsShort()) {
    // Too long to stay in place: it goes to the second word.
    unsigned char tail[kWord];
    Tail::Clear(tail);
    Tail::AssignToEmpty(tail, text, arena);
    ::new (bytes_) TOwnedBelow();
    std::memcpy(bytes_ + kWord, tail, kWord);
    return;
  }
  if (Below().Empty() && text.size() <= Short::InPlaceMax) {
    // Nothing below any more: the value goes back in place. text may lie in the record.
    unsigned char packed[2 * kWord];
    Short::Clear(packed);
    Short::Assign(packed, text, nullptr);
    Tail::Release(bytes_ + kWord, arena);
    Below().~TOwnedBelow();
    std::memcpy(bytes_, packed, sizeof packed);
    return;
  }
  Tail::Assign(bytes_ + kWord, text, arena);
}

void TElemBody::SetChildrenBesideValue(std::unique_ptr<TSimpleXMLElems> list, xmldetail::TXmlArena* arena) {
  if (TElemExtras* extras = Extras()) {
    extras->children = std::move(list);
    return;
  }
  MakeRoomBelow(arena);
  Below().SetChildren(std::move(list));
}

TElemExtras& TElemBody::MakeExtras(xmldetail::TXmlArena* arena) {
  if (TElemExtras* extras = Extras()) return *extras;
  auto extras = std::make_unique<TElemExtras>();
  MakeRoomBelow(arena);
  if (arena != nullptr) arena->AdoptObject(*extras);
  Below().SetExtras(std::move(extras));  // the list moves in
  return *Extras();
}

}  // namespace xmldetail

namespace {

// A value as a flag: any number that is not 0, or the word True in any case.
bool TextToBool(std::string_view text) {
  double number = 0;
  if (TryStrToFloat(text, number)) return number != 0;
  return SameText(text, "True");
}

std::int64_t TextToInt(std::string_view text) {
  std::int64_t number = 0;
  return TryStrToInt64(text, number) ? number : -1;
}

}  // namespace

void xmldetail::RaisePackedTextTooLong() { throw ESimpleXMLError("Text too long: 4 GiB or more"); }

TSimpleXMLElem::~TSimpleXMLElem() {
  up_.SetParent(nullptr);
  TSimpleXMLElem::Clear();
  body_.ReleaseBelow();
  xmldetail::TXmlArena* arena = Arena();
  name_.Release(arena);
  body_.ReleaseValue(arena);
}

void* TSimpleXMLElem::operator new(std::size_t Size) { return ::operator new(Size); }

void TSimpleXMLElem::operator delete(TSimpleXMLElem* Element, std::destroying_delete_t) {
  const bool inArena = Element->up_.InArena();
  void* memory = dynamic_cast<void*>(Element);
  Element->~TSimpleXMLElem();
  if (inArena)
    xmldetail::TXmlArena::Of(memory).Deallocate(memory, sizeof(TSimpleXMLElem));
  else
    ::operator delete(memory);
}

void TSimpleXMLElem::Clear() {
  if (TSimpleXMLElems* children = ChildrenIfAny()) children->Clear();
  if (TSimpleXMLProps* props = PropsIfAny()) props->Clear();
}

void TSimpleXMLElem::DropEntryName() {
  Extras& extras = *body_.Extras();
  if (extras.entryNamed) {
    extras.entryNamed = false;
    extras.entryName.clear();
  }
}

void TSimpleXMLElem::SetEntryName(std::string_view name) {
  if (name == Name()) {
    ClearEntryName();
    return;
  }
  Extras& extras = MakeExtras();
  extras.entryName.assign(name);
  extras.entryNamed = true;
}

void TSimpleXMLElem::Rename(std::string_view Value) {
  if (Value.empty() || Value == Name()) return;
  // The parent's list renames the entry when it holds this element; in any other list the
  // entry keeps the name it had.
  TSimpleXMLElems* holder = up_.Holder();
  bool follows = false;
  if (Parent() != nullptr && !Name().empty()) follows = &Parent()->Children() == holder;
  if (holder != nullptr && !follows && !(body_.Extras() != nullptr && body_.Extras()->entryNamed)) {
    Extras& extras = MakeExtras();
    extras.entryName.assign(Name());
    extras.entryNamed = true;
  }
  name_.Assign(Value, Arena());  // Value may have been a view of the old name: not used after this
  // A root's name leads the paths of some users, and an entry's name is what walks look for.
  // An element in no list below a parent is neither: no walk can find it by its name.
  if (holder != nullptr || Parent() == nullptr) xmldetail::NoteChange();
  if (follows) {
    ClearEntryName();  // the entry takes the new name
    holder->IndexChanged();
  }
}

void TSimpleXMLElem::StorePrefix(std::string_view Value) {
  if (Value.empty()) {
    if (Extras* extras = body_.Extras()) extras->prefix.clear();
  } else {
    MakeExtras().prefix.assign(Value);
  }
}

void TSimpleXMLElem::SetDocument(TSimpleXML* document) { MakeExtras().document = document; }

TSimpleXML* TSimpleXMLElem::Document() const {
  const Extras* extras = body_.Extras();
  return extras != nullptr ? extras->document : nullptr;
}

KORVANE_ALWAYS_INLINE std::unique_ptr<TSimpleXMLElems> TSimpleXMLElem::MakeChildList(xmldetail::TXmlArena* arena) {
  if (arena == nullptr) return std::make_unique<TSimpleXMLElems>(this);
  void* memory = arena->Allocate(sizeof(TSimpleXMLElems));
  std::unique_ptr<TSimpleXMLElems> list(::new (memory) TSimpleXMLElems(this));
  list->parent_.Set(this, true);
  return list;
}

TSimpleXMLElems& TSimpleXMLElem::Children() {
  if (TSimpleXMLElems* children = ChildrenIfAny()) return *children;
  xmldetail::TXmlArena* arena = Arena();
  std::unique_ptr<TSimpleXMLElems> list = MakeChildList(arena);
  TSimpleXMLElems& result = *list;
  body_.SetChildren(std::move(list), arena);
  return result;
}

void TSimpleXMLElem::AdoptParsedChildren(std::span<std::unique_ptr<TSimpleXMLElem>> children) {
  if (children.size() > static_cast<std::size_t>(INT32_MAX)) throw ESimpleXMLError("Too many elements in one list");
  const auto count = static_cast<std::uint32_t>(children.size());
  xmldetail::TXmlArena* arena = Arena();
  std::unique_ptr<TSimpleXMLElems> list = MakeChildList(arena);
  list->entries_.Reserve(arena, count);
  TSimpleXMLElems& adopted = *list;
  body_.SetChildren(std::move(list), arena);
  // Nothing fails from here on. Fresh elements have no entry names of their own.
  for (std::unique_ptr<TSimpleXMLElem>& child : children) {
    child->up_.SetHolder(&adopted, false);
    adopted.entries_.Push(std::move(child), arena);
  }
}

TSimpleXMLProps& TSimpleXMLElem::Props() {
  Extras& extras = MakeExtras();
  if (!extras.props) extras.props = std::make_unique<TSimpleXMLProps>(this);
  return *extras.props;
}

TSimpleXMLProps* TSimpleXMLElem::PropsIfAny() const {
  const Extras* extras = body_.Extras();
  return extras != nullptr ? extras->props.get() : nullptr;
}

int TSimpleXMLElem::ChildCount() const {
  const TSimpleXMLElems* children = ChildrenIfAny();
  return children != nullptr ? children->Count() : 0;
}

std::string TSimpleXMLElem::FullName() const {
  std::string_view prefix = Prefix();
  std::string result;
  result.reserve(prefix.size() + 1 + Name().size());
  if (!prefix.empty()) result.append(prefix).append(1, ':');
  result.append(Name());
  return result;
}

TSimpleXML* TSimpleXMLElem::OwnerDocument() const {
  const TSimpleXMLElem* top = this;
  while (top->Parent() != nullptr) top = top->Parent();
  return top->Document();
}

std::int64_t TSimpleXMLElem::CountElements() const {
  // An explicit stack: trees may be far deeper than the call stack allows.
  std::int64_t count = 0;
  std::vector<const TSimpleXMLElem*> pending{this};
  while (!pending.empty()) {
    const TSimpleXMLElem* element = pending.back();
    pending.pop_back();
    ++count;
    if (const TSimpleXMLElems* children = element->ChildrenIfAny())
      for (int i = 0; i < children->Count(); ++i) pending.push_back(children->Item(i));
  }
  return count;
}

bool TSimpleXMLElem::BoolValue() const { return TextToBool(Value()); }
void TSimpleXMLElem::SetBoolValue(bool Value) { SetValue(Value ? "-1" : "0"); }
std::int64_t TSimpleXMLElem::IntValue() const { return TextToInt(Value()); }
void TSimpleXMLElem::SetIntValue(std::int64_t Value) { SetValue(IntToStr(Value)); }

void TSimpleXMLElem::RaiseError(const std::string& Message) const { throw ESimpleXMLError(Message); }

void TSimpleXMLElem::RaiseErrorFmt(std::string_view Message, std::initializer_list<FormatArg> Args) const {
  throw ESimpleXMLError(Format(Message, Args));
}

TSimpleXMLElemHeader::TSimpleXMLElemHeader(TSimpleXMLElem* AParent)
    : TSimpleXMLElem(AParent), encoding_("iso-8859-1"), version_("1.0") {}

TSimpleXML* TSimpleXMLProp::OwnerDocument() const { return parent_ ? parent_->OwnerDocument() : nullptr; }
bool TSimpleXMLProp::BoolValue() const { return TextToBool(value_); }
std::int64_t TSimpleXMLProp::IntValue() const { return TextToInt(value_); }

}  // namespace korvane
