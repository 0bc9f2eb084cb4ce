#include "storage/StorageOptions.h"

#include "platform/StringList.h"
#include "platform/Text.h"

namespace korvane {

namespace {

// The first entry of a value list: the text before its first comma, trimmed.
std::string FirstListEntry(std::string_view list) {
  return std::string(Trim(list.substr(0, list.find(','))));
}

}  // namespace

TCustomAppStorageOptions::TCustomAppStorageOptions() {
  // Through the writers, in this order, so the lists are in place before BooleanAsString is
  // checked against them. FloatAsString keeps its initial False.
  SetBooleanStringTrueValues("TRUE, YES, Y");
  SetBooleanStringFalseValues("FALSE, NO, N");
  SetBooleanAsString(true);
  SetEnumerationAsString(true);
  SetTypedIntegerAsString(true);
  SetSetAsString(false);
  SetDateTimeAsString(true);
  SetDefaultIfReadConvertError(false);
  SetDefaultIfValueNotExists(true);
}

void TCustomAppStorageOptions::Assign(const TPersistent& Source) {
  const auto* other = dynamic_cast<const TCustomAppStorageOptions*>(&Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (other == this) return;
  // Through the writers, so that a descendant options class meets every value it takes over;
  // the lists go first, as in the constructor, so that BooleanAsString is checked against the
  // new lists and the copy of options made through the writers equals its source.
  SetBooleanStringTrueValues(other->booleanStringTrueValues_);
  SetBooleanStringFalseValues(other->booleanStringFalseValues_);
  SetBooleanAsString(other->booleanAsString_);
  SetEnumerationAsString(other->enumerationAsString_);
  SetTypedIntegerAsString(other->typedIntegerAsString_);
  SetSetAsString(other->setAsString_);
  SetDateTimeAsString(other->dateTimeAsString_);
  SetFloatAsString(other->floatAsString_);
  SetDefaultIfReadConvertError(other->defaultIfReadConvertError_);
  SetDefaultIfValueNotExists(other->defaultIfValueNotExists_);
}

void TCustomAppStorageOptions::SetBooleanAsString(bool Value) {
  booleanAsString_ = Value && !TrueText().empty() && !FalseText().empty();
}

void TCustomAppStorageOptions::SetBooleanStringTrueValues(std::string_view Value) {
  booleanStringTrueValues_ = std::string(Value);
  // Through the writer, so that a descendant's rule for BooleanAsString holds here too.
  SetBooleanAsString(booleanAsString_ && !TrueText().empty());
}

void TCustomAppStorageOptions::SetBooleanStringFalseValues(std::string_view Value) {
  booleanStringFalseValues_ = std::string(Value);
  SetBooleanAsString(booleanAsString_ && !FalseText().empty());
}

void TCustomAppStorageOptions::SetEnumerationAsString(bool Value) { enumerationAsString_ = Value; }
void TCustomAppStorageOptions::SetTypedIntegerAsString(bool Value) { typedIntegerAsString_ = Value; }
void TCustomAppStorageOptions::SetSetAsString(bool Value) { setAsString_ = Value; }
void TCustomAppStorageOptions::SetDateTimeAsString(bool Value) { dateTimeAsString_ = Value; }
void TCustomAppStorageOptions::SetFloatAsString(bool Value) { floatAsString_ = Value; }
void TCustomAppStorageOptions::SetDefaultIfReadConvertError(bool Value) { defaultIfReadConvertError_ = Value; }
void TCustomAppStorageOptions::SetDefaultIfValueNotExists(bool Value) { defaultIfValueNotExists_ = Value; }

bool TCustomAppStorageOptions::TextInList(std::string_view Value, std::string_view List) const {
  const std::string value = UpperCase(Value);
  const std::string list = UpperCase(List);
  bool found = false;
  ForEachCommaTextEntry(list, [&](std::string_view entry) {
    found = SameText(entry, value);
    return !found;
  });
  return found;
}

std::string TCustomAppStorageOptions::TrueText() const { return FirstListEntry(booleanStringTrueValues_); }

std::string TCustomAppStorageOptions::FalseText() const { return FirstListEntry(booleanStringFalseValues_); }

}  // namespace korvane
