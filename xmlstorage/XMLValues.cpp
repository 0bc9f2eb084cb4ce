// The XML storage's value primitives and their text forms.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/Text.h"
#include "storage/StorageErrors.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace korvane {
namespace {

constexpr int kExtendedBytes = 10;
constexpr int kExtendedBias = 16383;

// The 80-bit extended layout: a 64-bit mantissa with an explicit integer bit, least significant
// byte first, then 15 exponent bits and the sign. Built arithmetically, so it is the same text
// whatever the host's long double is.
// Where long double is the 80-bit extended type itself, a NaN keeps its payload: its bytes are
// copied as they are, as nothing else carries the payload across.
constexpr bool kHostExtended = std::numeric_limits<long double>::digits == 64 &&
                               std::numeric_limits<long double>::max_exponent == 16384 && sizeof(long double) >= 10;

void ExtendedToBytes(long double value, unsigned char (&bytes)[kExtendedBytes]) {
  std::uint64_t mantissa = 0;
  unsigned exponent = 0;
  if (kHostExtended && std::isnan(value)) {
    std::memcpy(bytes, &value, kExtendedBytes);
    return;
  }
  if (std::isnan(value)) {
    mantissa = 0xC000000000000000ULL;
    exponent = 0x7FFF;
  } else if (std::isinf(value)) {
    mantissa = 0x8000000000000000ULL;
    exponent = 0x7FFF;
  } else if (value != 0) {
    int e = 0;
    const long double m = std::frexp(std::fabs(value), &e);  // in [0.5, 1)
    mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
    int biased = e - 1 + kExtendedBias;
    if (biased >= 0x7FFF) {
      mantissa = 0x8000000000000000ULL;
      biased = 0x7FFF;
    } else if (biased <= 0) {
      // Below the smallest normal value: the exponent field is 0 and the mantissa shifts right.
      const int shift = 1 - biased;
      mantissa = shift >= 64 ? 0 : mantissa >> shift;
      biased = 0;
    }
    exponent = static_cast<unsigned>(biased);
  }
  if (std::signbit(value)) exponent |= 0x8000;
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * i));
  bytes[8] = static_cast<unsigned char>(exponent);
  bytes[9] = static_cast<unsigned char>(exponent >> 8);
}

long double BytesToExtended(const unsigned char (&bytes)[kExtendedBytes]) {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  const unsigned field = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
  const bool negative = (field & 0x8000) != 0;
  const int exponent = static_cast<int>(field & 0x7FFF);
  long double value = 0;
  if (exponent == 0x7FFF && (mantissa << 1) != 0 && kHostExtended) {
    std::memcpy(&value, bytes, kExtendedBytes);
    return value;
  }
  if (exponent == 0x7FFF) {
    value = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                 : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // The exponent field 0 scales like 1; the mantissa's integer bit is taken as it stands.
    value = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - kExtendedBias - 63);
  }
  return negative ? -value : value;
}

}  // namespace

std::string TCustomAppXMLStorage::BufferToHex(const void* Buffer, std::int32_t Count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (Count <= 0) return {};
  const auto* bytes = static_cast<const unsigned char*>(Buffer);
  std::string text(static_cast<std::size_t>(Count) * 2, '0');
  for (std::int32_t i = 0; i < Count; ++i) {
    text[2 * static_cast<std::size_t>(i)] = kDigits[bytes[i] >> 4];
    text[2 * static_cast<std::size_t>(i) + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::int32_t TCustomAppXMLStorage::HexToBuffer(std::string_view Text, void* Buffer, std::int32_t Size) {
  std::string padded;
  if (Text.size() % 2 != 0) {
    padded.reserve(Text.size() + 1);
    padded.assign(1, '0').append(Text);
    Text = padded;
  }
  const std::size_t pairs = Text.size() / 2;
  const std::int32_t n =
      Size <= 0 ? 0 : static_cast<std::int32_t>(std::min(pairs, static_cast<std::size_t>(Size)));
  auto* bytes = static_cast<unsigned char*>(Buffer);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string_view pair = Text.substr(2 * static_cast<std::size_t>(i), 2);
    const int high = HexDigitValue(pair[0]);
    const int low = HexDigitValue(pair[1]);
    if (high < 0 || low < 0) throw EConvertError(Format("'%s' is not a valid integer value", {"$" + std::string(pair)}));
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return n;
}

TSimpleXMLElem* TCustomAppXMLStorage::FetchElem(std::string_view P) {
  if (TSimpleXMLElem* element = FindValue(P)) return element;
  if (StorageOptions().DefaultIfValueNotExists()) return nullptr;
  throw EQuilException(Format("Path '%s' does not exists", {P}));
}

std::int32_t TCustomAppXMLStorage::FetchInteger(std::string_view P, std::int32_t Default) {
  const TSimpleXMLElem* element = FetchElem(P);
  // The low 32 bits of the stored number; a text that is no number reads as -1.
  return element != nullptr ? static_cast<std::int32_t>(element->IntValue()) : Default;
}

long double TCustomAppXMLStorage::FetchFloat(std::string_view P, long double Default) {
  const TSimpleXMLElem* element = FetchElem(P);
  if (element == nullptr) return Default;
  try {
    unsigned char bytes[kExtendedBytes] = {};
    if (HexToBuffer(element->Value(), bytes, kExtendedBytes) < kExtendedBytes) return Default;
    return BytesToExtended(bytes);
  } catch (const Exception&) {
    if (StorageOptions().DefaultIfReadConvertError()) return Default;
    throw;
  }
}

std::string TCustomAppXMLStorage::FetchString(std::string_view P, std::string_view Default) {
  const TSimpleXMLElem* element = FetchElem(P);
  return std::string(element != nullptr ? element->Value() : Default);
}

bool TCustomAppXMLStorage::IsOwnType() const {
  const std::type_info& type = typeid(*this);
  return type == typeid(TAppXMLFileStorage) || type == typeid(TCustomAppXMLStorage);
}

// Found and fetched in one walk of the tree. That walk is what ValueExists and FetchInteger
// would each do, so it may stand for both only while both are the ones above.
bool TCustomAppXMLStorage::TryFetchInteger(std::string_view P, std::int32_t& Value) {
  if (!IsOwnType()) return TCustomAppMemoryFileStorage::TryFetchInteger(P, Value);
  const TSimpleXMLElem* element = FindValue(P);
  if (element == nullptr) return false;
  Value = static_cast<std::int32_t>(element->IntValue());
  return true;
}

bool TCustomAppXMLStorage::TryFetchString(std::string_view P, std::string_view Default, std::string& Value) {
  // The general road also hands the encrypted default to FetchString: with that hook active it
  // is called, even though an existing value makes no use of the default.
  if (!IsOwnType() || (OnEncryptPropertyValue() && ValueCodingDepth() > 0))
    return TCustomAppMemoryFileStorage::TryFetchString(P, Default, Value);
  const TSimpleXMLElem* element = FindValue(P);
  if (element == nullptr) return false;
  Value.assign(element->Value());
  return true;
}

bool TCustomAppXMLStorage::FetchBoolean(std::string_view P, bool Default) {
  const TSimpleXMLElem* element = FetchElem(P);
  return element != nullptr ? element->BoolValue() : Default;
}

std::int32_t TCustomAppXMLStorage::FetchBinary(std::string_view P, void* Buffer, std::int32_t BufSize) {
  return HexToBuffer(FetchString(P, {}), Buffer, BufSize);
}

void TCustomAppXMLStorage::StoreInteger(std::string_view P, std::int32_t Value) {
  ReloadIfDue();
  ForceValue(P).SetIntValue(Value);
  NoteValueWritten(P);
  FlushIfDue();
}

void TCustomAppXMLStorage::StoreFloat(std::string_view P, long double Value) {
  unsigned char bytes[kExtendedBytes];
  ExtendedToBytes(Value, bytes);
  ReloadIfDue();
  ForceValue(P).SetValue(BufferToHex(bytes, kExtendedBytes));
  NoteValueWritten(P);
  FlushIfDue();
}

void TCustomAppXMLStorage::StoreString(std::string_view P, std::string_view Value) {
  ReloadIfDue();
  ForceValue(P).SetValue(std::string(Value));
  NoteValueWritten(P);
  FlushIfDue();
}

void TCustomAppXMLStorage::StoreBoolean(std::string_view P, bool Value) {
  ReloadIfDue();
  ForceValue(P).SetBoolValue(Value);
  NoteValueWritten(P);
  FlushIfDue();
}

void TCustomAppXMLStorage::StoreBinary(std::string_view P, const void* Buffer, std::int32_t BufSize) {
  StoreString(P, BufferToHex(Buffer, BufSize));
  // Ends as every changing primitive does, noting the change and flushing when due: a
  // descendant's StoreString may keep the text without either. The library's own has done both.
  if (!IsOwnType()) {
    NoteValueWritten(P);
    FlushIfDue();
  }
}

}  // namespace korvane
