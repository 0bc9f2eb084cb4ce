// The XML storage options: the white-space replacement and the document switches.

#include "xmlstorage/AppXMLStorage.h"

#include "storage/StorageErrors.h"

namespace korvane {
namespace {

// Keeps the white-space replacement in the options object itself, but reads and writes the
// document switches straight through the owning storage's XML document, so without an owner they
// read as false and setting them does nothing.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void TAppXMLStorageOptions::Assign(const TPersistent& Source) {
  TAppStorageOptions::Assign(Source);
  const auto* other = dynamic_cast<const TAppXMLStorageOptions*>(&Source);
  if (other == nullptr || other == this) return;
  whiteSpaceReplacement_ = other->whiteSpaceReplacement_;
  // HasOption answers false for an ownerless source, so the switches are copied only when both
  // sides have a document.
  if (owningStorage_ != nullptr && other->owningStorage_ != nullptr) {
    SetAutoEncodeValue(other->AutoEncodeValue());
    SetAutoEncodeEntity(other->AutoEncodeEntity());
    SetAutoIndent(other->AutoIndent());
  }
}

void TAppXMLStorageOptions::SetWhiteSpaceReplacement(std::string_view Value) {
  if (Value == whiteSpaceReplacement_) return;
  // Checked before assigning, so a refused "a b" leaves the old replacement in place. An empty
  // value passes, but ValidNodeName then throws for names containing white space.
  for (char c : Value)
    if (IsWhiteSpace(c)) throw EQuilException("The WhiteSpaceReplacement property cannot contain any white spaces.");
  whiteSpaceReplacement_.assign(Value);
}

bool TAppXMLStorageOptions::HasOption(TSimpleXMLOption Option) const {
  return owningStorage_ != nullptr && owningStorage_->XmlDocument().Options().Contains(Option);
}

void TAppXMLStorageOptions::SetOption(TSimpleXMLOption Option, bool Value) {
  if (owningStorage_ == nullptr) return;
  TSimpleXML& document = owningStorage_->XmlDocument();
  document.SetOptions(document.Options().Set(Option, Value));
}

}  // namespace korvane
