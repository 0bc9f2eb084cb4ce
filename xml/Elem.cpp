// Elements of the document model: names, values, lists on first access, the typed accessors.
#include "xml/SimpleXml.h"
#include "xml/TreeChanges.h"

#include "platform/Text.h"

#include <vector>

namespace korvane {

struct TSimpleXMLElem::Extras {
  std::unique_ptr<TSimpleXMLProps> props;
  std::string prefix;
  TSimpleXML* document = nullptr;
  // The entry name in the holding list, when it is not the element's name.
  bool entryNamed = false;
  std::string entryName;
};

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

void RaisePackedTextTooLong() { throw ESimpleXMLError("Text too long: 4 GiB or more"); }

TSimpleXMLElem::TSimpleXMLElem(TSimpleXMLElem* AParent) { parent_.Set(AParent, false); }

TSimpleXMLElem::~TSimpleXMLElem() {
  parent_.SetPointer(nullptr);
  TSimpleXMLElem::Clear();
  children_.reset();
  extras_.reset();
  TXmlArena* arena = Arena();
  name_.Release(arena);
  value_.Release(arena);
}

void* TSimpleXMLElem::operator new(std::size_t Size) { return ::operator new(Size); }

void TSimpleXMLElem::operator delete(TSimpleXMLElem* Element, std::destroying_delete_t) {
  const bool inArena = Element->parent_.Flag();
  void* memory = dynamic_cast<void*>(Element);
  Element->~TSimpleXMLElem();
  if (inArena)
    TXmlArena::Of(memory).Deallocate(memory, sizeof(TSimpleXMLElem));
  else
    ::operator delete(memory);
}

TSimpleXMLElem::Extras& TSimpleXMLElem::MakeExtras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

void TSimpleXMLElem::Clear() {
  if (children_) children_->Clear();
  if (TSimpleXMLProps* props = PropsIfAny()) props->Clear();
}

std::string_view TSimpleXMLElem::EntryName() const {
  if (extras_ && extras_->entryNamed) return extras_->entryName;
  return Name();
}

void TSimpleXMLElem::DropEntryName() {
  if (extras_->entryNamed) {
    extras_->entryNamed = false;
    extras_->entryName.clear();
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

void TSimpleXMLElem::SetName(std::string_view Value) {
  if (Value.empty() || Value == Name()) return;
  // The parent's list renames the entry when it holds this element; in any other list the
  // entry keeps the name it had.
  TSimpleXMLElems* holder = holder_.Pointer();
  bool follows = false;
  if (Parent() != nullptr && !Name().empty()) follows = &Parent()->Children() == holder;
  if (holder != nullptr && !follows && !(extras_ && extras_->entryNamed)) {
    Extras& extras = MakeExtras();
    extras.entryName.assign(Name());
    extras.entryNamed = true;
  }
  name_.Assign(Value, Arena());  // Value may have been a view of the old name: not used after this
  // A root's name leads the paths of some users, and an entry's name is what walks look for.
  // An element in no list below a parent is neither: no walk can find it by its name.
  if (holder != nullptr || Parent() == nullptr) xmltree::NoteChange();
  if (follows) {
    ClearEntryName();  // the entry takes the new name
    holder->IndexChanged();
  }
}

std::string_view TSimpleXMLElem::Prefix() const { return extras_ ? std::string_view(extras_->prefix) : std::string_view(); }

void TSimpleXMLElem::StorePrefix(std::string_view Value) {
  if (Value.empty()) {
    if (extras_) extras_->prefix.clear();
  } else {
    MakeExtras().prefix.assign(Value);
  }
}

void TSimpleXMLElem::SetDocument(TSimpleXML* document) { MakeExtras().document = document; }

TSimpleXML* TSimpleXMLElem::Document() const { return extras_ ? extras_->document : nullptr; }

TSimpleXMLElems& TSimpleXMLElem::Children() {
  if (!children_) {
    TXmlArena* arena = Arena();
    if (arena == nullptr) {
      children_ = std::make_unique<TSimpleXMLElems>(this);
    } else {
      void* memory = arena->Allocate(sizeof(TSimpleXMLElems));
      children_.reset(::new (memory) TSimpleXMLElems(this));
      children_->parent_.Set(this, true);
    }
  }
  return *children_;
}

TSimpleXMLProps& TSimpleXMLElem::Props() {
  Extras& extras = MakeExtras();
  if (!extras.props) extras.props = std::make_unique<TSimpleXMLProps>(this);
  return *extras.props;
}

TSimpleXMLProps* TSimpleXMLElem::PropsIfAny() const { return extras_ ? extras_->props.get() : nullptr; }

int TSimpleXMLElem::ChildCount() const { return children_ ? children_->Count() : 0; }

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
    if (element->children_)
      for (int i = 0; i < element->children_->Count(); ++i) pending.push_back(element->children_->Item(i));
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
