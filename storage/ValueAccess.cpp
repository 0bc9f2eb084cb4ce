// Value access on a resolved path: the read frame of integers and strings, binary values, and the
// value-text hooks.

#include "storage/AppStorage.h"

#include "platform/Base64.h"

namespace korvane {

// Reads and stores single values at a path the caller has already resolved, on top of the Fetch
// and Store calls. Integer and string reads ask ValueExists first; for a missing value the storage
// options choose between the default and fetching anyway, and for a failed conversion between the
// default and rethrowing. Strings also pass through the encrypt and decrypt hooks, which act only
// while valueCodingDepth_ is above zero. Binary values go straight through, with no existence
// check, default or hook here.
bool TCustomAppStorage::TryFetchInteger(std::string_view P, std::int32_t& Value) {
  if (!ValueExists(P)) return false;
  Value = FetchInteger(P, Value);
  return true;
}

bool TCustomAppStorage::TryFetchString(std::string_view P, std::string_view Default, std::string& Value) {
  if (!ValueExists(P)) return false;
  // The default is encoded like a stored text, because ReadStringAt decodes whatever the fetch
  // returns, be it the stored text or the default.
  Value = FetchString(P, EncryptValueText(Default));
  return true;
}

std::int32_t TCustomAppStorage::ReadIntegerAt(std::string_view P, std::int32_t Default) {
  try {
    std::int32_t value = Default;
    if (TryFetchInteger(P, value)) return value;
    if (StorageOptions().DefaultIfValueNotExists()) return Default;
    // The value is missing and the options do not ask for the default, so the fetch itself settles
    // the outcome; an EConvertError from it still reaches the handler below.
    return FetchInteger(P, Default);
  } catch (const EConvertError&) {
    if (StorageOptions().DefaultIfReadConvertError()) return Default;
    throw;
  }
}

void TCustomAppStorage::WriteIntegerAt(std::string_view P, std::int32_t Value) { StoreInteger(P, Value); }

std::string TCustomAppStorage::ReadStringAt(std::string_view P, std::string_view Default) {
  std::string stored;
  try {
    if (!TryFetchString(P, Default, stored)) {
      if (StorageOptions().DefaultIfValueNotExists()) return std::string(Default);
      stored = FetchString(P, EncryptValueText(Default));
    }
  } catch (const EConvertError&) {
    if (StorageOptions().DefaultIfReadConvertError()) return std::string(Default);
    throw;
  }
  if (!onDecryptPropertyValue_ || valueCodingDepth_ <= 0) return stored;  // no copy on the plain road
  return DecryptValueText(stored);
}

void TCustomAppStorage::WriteStringAt(std::string_view P, std::string_view Value) {
  StoreString(P, EncryptValueText(Value));
}

std::int32_t TCustomAppStorage::ReadBinaryAt(std::string_view P, void* Buffer, std::int32_t BufSize) {
  return FetchBinary(P, Buffer, BufSize);
}

void TCustomAppStorage::WriteBinaryAt(std::string_view P, const void* Buffer, std::int32_t BufSize) {
  StoreBinary(P, Buffer, BufSize);
}

// The hook edits the text in place and may leave arbitrary bytes, so Base64 comes last: a hook
// that leaves "foo" as it is stores "Zm9v".
std::string TCustomAppStorage::EncryptValueText(std::string_view Text) const {
  if (!onEncryptPropertyValue_ || valueCodingDepth_ <= 0) return std::string(Text);
  std::string value(Text);
  onEncryptPropertyValue_(value);
  return EncodeBase64(value);
}

// Undoes EncryptValueText in the opposite order, Base64 first and the hook second. Each direction
// tests its own hook, so a coded value reads back only when both are set and the depth is above
// zero for the write and the read alike.
std::string TCustomAppStorage::DecryptValueText(std::string_view Text) const {
  if (!onDecryptPropertyValue_ || valueCodingDepth_ <= 0) return std::string(Text);
  std::string value = DecodeBase64(Text);
  onDecryptPropertyValue_(value);
  return value;
}

}  // namespace korvane
