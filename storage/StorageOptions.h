#pragma once
/// \file
/// The value options every storage owns: how typed values are written, and what a read returns
/// when a value is missing or its text does not convert.

#include "platform/Component.h"
#include "platform/Export.h"

#include <string>
#include <string_view>

namespace korvane {

/// The ten value options of a storage. The setters are virtual so that a descendant meets every
/// value it takes, also those Assign copies.
class KORVANE_STORAGE_EXPORT TCustomAppStorageOptions : public TPersistent {
public:
  /// The defaults: booleans as the texts "TRUE, YES, Y" and "FALSE, NO, N", enumerations, typed
  /// integers and date-times as text, sets and floats in the storage's own form, a missing value
  /// reads as the caller's default, a text that does not convert raises EConvertError.
  TCustomAppStorageOptions();
  const char* ClassName() const override { return "TCustomAppStorageOptions"; }

  /// Copies the ten option values of another options object through the writers (for options
  /// set through the writers the copy equals the source); other sources are refused.
  void Assign(const TPersistent& Source) override;

  /// Whether booleans are written as the first text of the true or the false list instead of as
  /// numbers. A read takes either form.
  bool BooleanAsString() const { return booleanAsString_; }
  /// The comma list of texts that read as true (letter case ignored); the first is written.
  const std::string& BooleanStringTrueValues() const { return booleanStringTrueValues_; }
  /// The comma list of texts that read as false (letter case ignored); the first is written.
  const std::string& BooleanStringFalseValues() const { return booleanStringFalseValues_; }
  /// Whether enumerations are written by member name instead of by number. A read takes either.
  bool EnumerationAsString() const { return enumerationAsString_; }
  /// Whether integers of a type with an identifier map are written as their identifier, where
  /// the map has one. A read takes either form.
  bool TypedIntegerAsString() const { return typedIntegerAsString_; }
  /// Whether sets are written as one text ("[A, B]") instead of as a folder with a boolean per
  /// member. A read takes the form it finds.
  bool SetAsString() const { return setAsString_; }
  /// Whether date-times are written as text (DateTimeToStr) instead of as floats. A read takes
  /// either form.
  bool DateTimeAsString() const { return dateTimeAsString_; }
  /// Whether floats are written as decimal text instead of in the storage's own form. A read
  /// takes either form.
  bool FloatAsString() const { return floatAsString_; }
  /// Whether a read whose text does not convert gives the caller's default instead of raising
  /// EConvertError.
  bool DefaultIfReadConvertError() const { return defaultIfReadConvertError_; }
  /// Whether a read of a missing value gives the caller's default; else the backend decides (the
  /// XML storage raises EQuilException).
  bool DefaultIfValueNotExists() const { return defaultIfValueNotExists_; }

  /// Sets what BooleanAsString gives. Text booleans need both a true and a false text: emptying
  /// either list switches them off, and refilling it does not switch them on again.
  virtual void SetBooleanAsString(bool Value);
  /// Sets what BooleanStringTrueValues gives; an empty list switches BooleanAsString off.
  virtual void SetBooleanStringTrueValues(std::string_view Value);
  /// Sets what BooleanStringFalseValues gives; an empty list switches BooleanAsString off.
  virtual void SetBooleanStringFalseValues(std::string_view Value);
  /// Sets what EnumerationAsString gives.
  virtual void SetEnumerationAsString(bool Value);
  /// Sets what TypedIntegerAsString gives.
  virtual void SetTypedIntegerAsString(bool Value);
  /// Sets what SetAsString gives.
  virtual void SetSetAsString(bool Value);
  /// Sets what DateTimeAsString gives.
  virtual void SetDateTimeAsString(bool Value);
  /// Sets what FloatAsString gives.
  virtual void SetFloatAsString(bool Value);
  /// Sets what DefaultIfReadConvertError gives.
  virtual void SetDefaultIfReadConvertError(bool Value);
  /// Sets what DefaultIfValueNotExists gives.
  virtual void SetDefaultIfValueNotExists(bool Value);

  /// Whether Value is an entry of the comma list List, without regard to case.
  virtual bool TextInList(std::string_view Value, std::string_view List) const;

  /// The text written for True: the first entry of the true list, trimmed.
  std::string TrueText() const;
  /// The text written for False: the first entry of the false list, trimmed.
  std::string FalseText() const;
  /// Whether Value is in the true list (TextInList).
  bool IsTrueText(std::string_view Value) const { return TextInList(Value, booleanStringTrueValues_); }
  /// Whether Value is in the false list (TextInList).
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

/// The options class of the storages; all ten settings are its published properties.
class KORVANE_STORAGE_EXPORT TAppStorageOptions : public TCustomAppStorageOptions {
public:
  /// The defaults of TCustomAppStorageOptions.
  TAppStorageOptions() = default;
  const char* ClassName() const override { return "TAppStorageOptions"; }
};

}  // namespace korvane
