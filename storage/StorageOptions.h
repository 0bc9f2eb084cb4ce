#pragma once
// The value options every storage owns: how typed values are written, and what a read returns
// when a value is missing or its text does not convert.

#include "platform/Component.h"
#include "platform/Export.h"

#include <string>
#include <string_view>

namespace korvane {

class KORVANE_STORAGE_EXPORT TCustomAppStorageOptions : public TPersistent {
public:
  TCustomAppStorageOptions();
  const char* ClassName() const override { return "TCustomAppStorageOptions"; }

  // Copies the ten option values of another options object through the writers (for options
  // set through the writers the copy equals the source); other sources are refused.
  void Assign(const TPersistent& Source) override;

  bool BooleanAsString() const { return booleanAsString_; }
  const std::string& BooleanStringTrueValues() const { return booleanStringTrueValues_; }
  const std::string& BooleanStringFalseValues() const { return booleanStringFalseValues_; }
  bool EnumerationAsString() const { return enumerationAsString_; }
  bool TypedIntegerAsString() const { return typedIntegerAsString_; }
  bool SetAsString() const { return setAsString_; }
  bool DateTimeAsString() const { return dateTimeAsString_; }
  bool FloatAsString() const { return floatAsString_; }
  bool DefaultIfReadConvertError() const { return defaultIfReadConvertError_; }
  bool DefaultIfValueNotExists() const { return defaultIfValueNotExists_; }

  // Text booleans need both a true and a false text: emptying either list switches them off,
  // and refilling it does not switch them on again.
  virtual void SetBooleanAsString(bool Value);
  virtual void SetBooleanStringTrueValues(std::string_view Value);
  virtual void SetBooleanStringFalseValues(std::string_view Value);
  virtual void SetEnumerationAsString(bool Value);
  virtual void SetTypedIntegerAsString(bool Value);
  virtual void SetSetAsString(bool Value);
  virtual void SetDateTimeAsString(bool Value);
  virtual void SetFloatAsString(bool Value);
  virtual void SetDefaultIfReadConvertError(bool Value);
  virtual void SetDefaultIfValueNotExists(bool Value);

  // Whether Value is an entry of the comma list List, without regard to case.
  virtual bool TextInList(std::string_view Value, std::string_view List) const;

  // The text written for True and for False: the first entry of each list.
  std::string TrueText() const;
  std::string FalseText() const;
  bool IsTrueText(std::string_view Value) const { return TextInList(Value, booleanStringTrueValues_); }
  bool IsFalseText(std::string_view Value) const { return TextInList(Value, booleanStringFalseValues_); }

private:
  bool booleanAsString_ = false;
  std::string booleanStringTrueValues_;
  std::string booleanStringFalseValues_;
  bool enumerationAsString_ = false;
  bool typedIntegerAsString_ = false;
  bool setAsString_ = false;
  bool dateTimeAsString_ = false;
  bool floatAsString_ = false;
  bool defaultIfReadConvertError_ = false;
  bool defaultIfValueNotExists_ = false;
};

// The options class of the storages; all ten settings are its published properties.
class KORVANE_STORAGE_EXPORT TAppStorageOptions : public TCustomAppStorageOptions {
public:
  TAppStorageOptions() = default;
  const char* ClassName() const override { return "TAppStorageOptions"; }
};

}  // namespace korvane
