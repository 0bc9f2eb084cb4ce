// Elements of the document model: names, values, lists on first access, the typed accessors.
#include "xml/SimpleXml.h"

#include "platform/Text.h"

#include <vector>

namespace korvane {
namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// A value as a flag: any number that is not 0, or the word True in any case.
bool TextToBool(const std::string& text) {
  double number = 0;
  if (TryStrToFloat(text, number)) return number != 0;
  return SameText(text, "True");
}

std::int64_t TextToInt(const std::string& text) {
  std::int64_t number = 0;
  return TryStrToInt64(text, number) ? number : -1;
}

}  // namespace

TSimpleXMLElem::TSimpleXMLElem(TSimpleXMLElem* AParent) : parent_(AParent) {}

TSimpleXMLElem::~TSimpleXMLElem() {
  parent_ = nullptr;
  TSimpleXMLElem::Clear();
}

void TSimpleXMLElem::Clear() {
  if (children_) children_->Clear();
  if (props_) props_->Clear();
}

void TSimpleXMLElem::SetName(std::string_view Value) {
  if (Value.empty() || Value == name_) return;
  if (parent_ != nullptr && !name_.empty()) parent_->Children().RenameEntry(this, Value);
  name_.assign(Value);
}

const std::string& TSimpleXMLElem::Prefix() const { return prefix_ ? *prefix_ : EmptyText(); }

void TSimpleXMLElem::SetPrefix(std::string_view Value) {
  if (Value.empty()) {
    prefix_.reset();
  } else if (prefix_) {
    prefix_->assign(Value);
  } else {
    prefix_ = std::make_unique<std::string>(Value);
  }
}

TSimpleXMLElems& TSimpleXMLElem::Children() {
  if (!children_) children_ = std::make_unique<TSimpleXMLElems>(this);
  return *children_;
}

TSimpleXMLProps& TSimpleXMLElem::Props() {
  if (!props_) props_ = std::make_unique<TSimpleXMLProps>(this);
  return *props_;
}

int TSimpleXMLElem::ChildCount() const { return children_ ? children_->Count() : 0; }

std::string TSimpleXMLElem::FullName() const {
  if (!prefix_) return name_;
  std::string result;
  result.reserve(prefix_->size() + 1 + name_.size());
  result.append(*prefix_).append(1, ':').append(name_);
  return result;
}

TSimpleXML* TSimpleXMLElem::OwnerDocument() const {
  const TSimpleXMLElem* top = this;
  while (top->parent_ != nullptr) top = top->parent_;
  return top->document_;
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

bool TSimpleXMLElem::BoolValue() const { return TextToBool(value_); }
void TSimpleXMLElem::SetBoolValue(bool Value) { value_ = Value ? "-1" : "0"; }
std::int64_t TSimpleXMLElem::IntValue() const { return TextToInt(value_); }
void TSimpleXMLElem::SetIntValue(std::int64_t Value) { value_ = IntToStr(Value); }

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
