// Typed values on top of the backend primitives: the base forms of the date-time and boolean
// primitives, floats, date-times and booleans in their preferred form with a fallback to the
// other, and the value names of set members.

#include "storage/AppStorage.h"

#include "platform/DateTimeText.h"
#include "platform/FloatText.h"
#include "platform/Text.h"

namespace korvane {

namespace {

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

// The text of a date-time, or none for a value outside the years 1 to 9999 (or no number).
bool TryDateTimeText(TDateTime value, std::string& text) {
  TDateTimeParts parts;
  if (!TryDecodeDateTime(value, parts)) return false;
  text = DateTimeToStr(value);
  return true;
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
      [&] { return StrToFloat(DecryptValueText(FetchString(P, EncryptValueText(FloatToStr(Default))))); },
      [&] { return FetchFloat(P, Default); });
}

void TCustomAppStorage::WriteFloatAt(std::string_view P, long double Value) {
  if (StorageOptions().FloatAsString())
    StoreString(P, EncryptValueText(FloatToStr(Value)));
  else
    StoreFloat(P, Value);
}

TDateTime TCustomAppStorage::ReadDateTimeAt(std::string_view P, TDateTime Default) {
  const TCustomAppStorageOptions& options = StorageOptions();
  if (!ValueExists(P) && options.DefaultIfValueNotExists()) return Default;
  return ReadWithFallback<TDateTime>(
      options, options.DateTimeAsString(), Default,
      [&] {
        std::string defaultText;
        TryDateTimeText(Default, defaultText);
        return StrToDateTime(DecryptValueText(FetchString(P, EncryptValueText(defaultText))));
      },
      [&] { return FetchDateTime(P, Default); });
}

void TCustomAppStorage::WriteDateTimeAt(std::string_view P, TDateTime Value) {
  std::string text;
  // A value without a date text (no number, or beyond the years 1 to 9999) is kept in the native
  // form, which the read falls back to when the text does not convert.
  if (StorageOptions().DateTimeAsString() && TryDateTimeText(Value, text))
    StoreString(P, EncryptValueText(text));
  else
    StoreFloat(P, Value);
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

std::string TCustomAppStorage::CharElementName(char C) const {
  const auto code = static_cast<unsigned char>(C);
  if (code >= 33 && code <= 122) return std::string("Char_") + C;
  return "Char#" + IntToStr(code);
}

std::string TCustomAppStorage::IntElementName(std::int32_t N) const { return "Int_" + IntToStr(N); }

}  // namespace korvane
