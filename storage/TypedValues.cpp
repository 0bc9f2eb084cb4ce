// Typed values on top of the backend primitives: the base forms of the date-time and boolean
// primitives, floats and booleans in their preferred form with a fallback to the other, and the
// value names of set members.

#include "storage/AppStorage.h"

#include "platform/Format.h"
#include "platform/Text.h"

#include <cstdio>

namespace korvane {

namespace {

// General float format, 15 significant digits, '.' as the decimal separator.
std::string FloatToText(long double value) {
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

long double TextToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
  return value;
}

// Reads in the preferred form and, when that raises EConvertError, in the other one; when the
// form finally used raises EConvertError too, the default wins if the options say so.
template <class T, class TextForm, class NativeForm>
T ReadWithFallback(const TCustomAppStorageOptions& options, bool preferText, T defaultValue, TextForm textForm,
                   NativeForm nativeForm) {
  try {
    if (preferText) {
      try {
        return textForm();
      } catch (const EConvertError&) {
        return nativeForm();
      }
    }
    try {
      return nativeForm();
    } catch (const EConvertError&) {
      return textForm();
    }
  } catch (const EConvertError&) {
    if (options.DefaultIfReadConvertError()) return defaultValue;
    throw;
  }
}

[[noreturn]] void NotAvailable(const char* what) {
  throw EQuilAppStorageError(Format("%s values are not available in this storage", {what}));
}

}  // namespace

TDateTime TCustomAppStorage::FetchDateTime(std::string_view P, TDateTime Default) {
  return static_cast<TDateTime>(FetchFloat(P, Default));
}

void TCustomAppStorage::StoreDateTime(std::string_view P, TDateTime Value) { StoreFloat(P, Value); }

bool TCustomAppStorage::FetchBoolean(std::string_view P, bool Default) { return FetchInteger(P, Default ? 1 : 0) != 0; }

void TCustomAppStorage::StoreBoolean(std::string_view P, bool Value) { StoreInteger(P, Value ? 1 : 0); }

long double TCustomAppStorage::ReadFloatAt(std::string_view P, long double Default) {
  const TCustomAppStorageOptions& options = StorageOptions();
  if (!ValueExists(P) && options.DefaultIfValueNotExists()) return Default;
  return ReadWithFallback<long double>(
      options, options.FloatAsString(), Default,
      [&] { return TextToFloat(DecryptValueText(FetchString(P, EncryptValueText(FloatToText(Default))))); },
      [&] { return FetchFloat(P, Default); });
}

void TCustomAppStorage::WriteFloatAt(std::string_view P, long double Value) {
  if (StorageOptions().FloatAsString())
    StoreString(P, EncryptValueText(FloatToText(Value)));
  else
    StoreFloat(P, Value);
}

TDateTime TCustomAppStorage::ReadDateTimeAt(std::string_view P, TDateTime Default) {
  (void)P;
  (void)Default;
  NotAvailable("Date-time");
}

void TCustomAppStorage::WriteDateTimeAt(std::string_view P, TDateTime Value) {
  (void)P;
  (void)Value;
  NotAvailable("Date-time");
}

bool TCustomAppStorage::ReadBooleanAt(std::string_view P, bool Default) {
  const TCustomAppStorageOptions& options = StorageOptions();
  if (!ValueExists(P) && options.DefaultIfValueNotExists()) return Default;
  return ReadWithFallback<bool>(
      options, options.BooleanAsString(), Default,
      [&] {
        const std::string text = DecryptValueText(
            FetchString(P, EncryptValueText(Default ? options.TrueText() : options.FalseText())));
        if (options.IsTrueText(text)) return true;
        if (options.IsFalseText(text)) return false;
        return FetchBoolean(P, Default);
      },
      [&] { return FetchBoolean(P, Default); });
}

void TCustomAppStorage::WriteBooleanAt(std::string_view P, bool Value) {
  const TCustomAppStorageOptions& options = StorageOptions();
  if (options.BooleanAsString())
    StoreString(P, EncryptValueText(Value ? options.TrueText() : options.FalseText()));
  else
    StoreBoolean(P, Value);
}

void TCustomAppStorage::ReadEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default,
                                          void* Value) {
  (void)P, (void)TypeInfo, (void)Default, (void)Value;
  NotAvailable("Enumeration");
}

void TCustomAppStorage::WriteEnumerationAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) {
  (void)P, (void)TypeInfo, (void)Value;
  NotAvailable("Enumeration");
}

void TCustomAppStorage::ReadSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Default, void* Value) {
  (void)P, (void)TypeInfo, (void)Default, (void)Value;
  NotAvailable("Set");
}

void TCustomAppStorage::WriteSetAt(std::string_view P, const TTypeInfo& TypeInfo, const void* Value) {
  (void)P, (void)TypeInfo, (void)Value;
  NotAvailable("Set");
}

std::string TCustomAppStorage::CharElementName(char C) const {
  const auto code = static_cast<unsigned char>(C);
  if (code >= 33 && code <= 122) return std::string("Char_") + C;
  return "Char#" + IntToStr(code);
}

std::string TCustomAppStorage::IntElementName(std::int32_t N) const { return "Int_" + IntToStr(N); }

}  // namespace korvane
