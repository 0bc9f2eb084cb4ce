#pragma once
// A text kept in Width bytes (8 or 16): up to Width - 1 bytes are held in place; a longer text
// lives in a record of its own (a 32-bit length, then the bytes) that the owner's arena or the
// heap provides. The owner says which with every change, and the same each time: the text does
// not remember it, so that it costs no more than its Width.
//
// In place, the first byte is twice the length plus one (odd); a record is named by its address
// in the first 8 bytes, which is a multiple of 8 (even).

#include "platform/Export.h"
#include "xml/detail/Arena.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvane::xmldetail {

// Raised for a text of 4 GiB or more.
[[noreturn]] KORVANE_XML_EXPORT void RaisePackedTextTooLong();

// Copies Count (at most 16) bytes from From to To with a few moves of fixed size instead of a
// call. Every byte is loaded before any is stored, so the two may overlap.
inline void CopyShort(void* To, const void* From, std::size_t Count) {
  auto* to = static_cast<unsigned char*>(To);
  const auto* from = static_cast<const unsigned char*>(From);
  if (Count >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + Count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + Count - 8, &tail, 8);
  } else if (Count >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + Count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + Count - 4, &tail, 4);
  } else if (Count > 0) {
    const unsigned char first = from[0], middle = from[Count / 2], last = from[Count - 1];
    to[0] = first;
    to[Count / 2] = middle;
    to[Count - 1] = last;
  }
}

// The rules of a packed text, applied to Width bytes that an owner keeps inside a larger layout.
template <std::size_t Width>
struct TPackedBytes {
  static_assert(Width == 8 || Width == 16);
  static_assert(std::endian::native == std::endian::little, "the first byte must be the low byte of an address");

  static constexpr std::size_t InPlaceMax = Width - 1;

  static void Clear(unsigned char* bytes) { bytes[0] = 1; }
  static bool InPlace(const unsigned char* bytes) { return (bytes[0] & 1) != 0; }
  static bool Empty(const unsigned char* bytes) { return bytes[0] == 1; }

  static std::string_view View(const unsigned char* bytes) {
    if (InPlace(bytes)) return {reinterpret_cast<const char*>(bytes + 1), static_cast<std::size_t>(bytes[0] >> 1)};
    const char* record = Record(bytes);
    std::uint32_t size;
    std::memcpy(&size, record, sizeof size);
    return {record + sizeof size, size};
  }
  // Writes the text at to and returns its end. A text held in place goes as the whole Width
  // bytes it lies in, a few fixed moves instead of a call: up to Width bytes past its end may be
  // overwritten, so to must have that room.
  static char* CopyOut(const unsigned char* bytes, char* to) {
    if (InPlace(bytes)) {
      std::uint64_t low;
      std::memcpy(&low, bytes, 8);
      if constexpr (Width == 8) {
        low >>= 8;
        std::memcpy(to, &low, 8);
      } else {
        std::uint64_t high;
        std::memcpy(&high, bytes + 8, 8);
        low = (low >> 8) | (high << 56);
        high >>= 8;
        std::memcpy(to, &low, 8);
        std::memcpy(to + 8, &high, 8);
      }
      return to + (bytes[0] >> 1);
    }
    const char* record = Record(bytes);
    std::uint32_t size;
    std::memcpy(&size, record, sizeof size);
    std::memcpy(to, record + sizeof size, size);
    return to + size;
  }
  // The bytes of the record that holds the text, or 0 for a text held in place.
  static std::size_t RecordSize(const unsigned char* bytes) {
    if (InPlace(bytes)) return 0;
    std::uint32_t size;
    std::memcpy(&size, Record(bytes), sizeof size);
    return RecordBytes(size);
  }

  // text may be a view of the text itself.
  static void Assign(unsigned char* bytes, std::string_view text, TXmlArena* arena) {
    if (text.size() <= InPlaceMax && InPlace(bytes)) {
      StoreInPlace(bytes, text);  // in place before and after; the bytes may be this text's own
      return;
    }
    if (text.size() <= InPlaceMax) {
      // Copied out first: they may lie in the record about to be released.
      unsigned char packed[Width] = {};
      StoreInPlace(packed, text);
      Release(bytes, arena);
      std::memcpy(bytes, packed, Width);
      return;
    }
    if (!InPlace(bytes)) {
      if (text.size() > UINT32_MAX) RaisePackedTextTooLong();
      const auto size = static_cast<std::uint32_t>(text.size());
      // Values are often overwritten with texts of about the same length: the record takes the
      // new text in place when it has the room. An arena piece has the room of its next multiple
      // of 8; a heap block is known to have only the room of its text.
      char* record = Record(bytes);
      std::uint32_t oldSize;
      std::memcpy(&oldSize, record, sizeof oldSize);
      const bool inArena = arena != nullptr && RecordBytes(oldSize) <= TXmlArena::MaxPiece;
      if (PieceBytes(RecordBytes(oldSize)) == PieceBytes(RecordBytes(size)) && (inArena || size <= oldSize)) {
        std::memmove(record + sizeof size, text.data(), size);  // text may lie in this record
        std::memcpy(record, &size, sizeof size);
        return;
      }
    }
    char* record = NewRecord(text, arena);
    Release(bytes, arena);
    std::memcpy(bytes, &record, sizeof record);
  }

  // Assign for bytes that hold the empty text in place, as a fresh owner's do: nothing to reuse
  // or release.
  static void AssignToEmpty(unsigned char* bytes, std::string_view text, TXmlArena* arena) {
    if (text.size() <= InPlaceMax) {
      StoreInPlace(bytes, text);
      return;
    }
    char* record = NewRecord(text, arena);
    std::memcpy(bytes, &record, sizeof record);
  }

  // Back to the empty text.
  static void Release(unsigned char* bytes, TXmlArena* arena) {
    if (!InPlace(bytes)) {
      char* record = Record(bytes);
      std::uint32_t size;
      std::memcpy(&size, record, sizeof size);
      TXmlArena::Free(arena, record, RecordBytes(size));
    }
    bytes[0] = 1;
  }

private:
  // text: at most InPlaceMax bytes.
  static void StoreInPlace(unsigned char* bytes, std::string_view text) {
    CopyShort(bytes + 1, text.data(), text.size());
    bytes[0] = static_cast<unsigned char>(text.size() * 2 + 1);
  }
  // A record holding text, from arena or the heap as AllocateFrom decides.
  static char* NewRecord(std::string_view text, TXmlArena* arena) {
    if (text.size() > UINT32_MAX) RaisePackedTextTooLong();
    const auto size = static_cast<std::uint32_t>(text.size());
    auto* record = static_cast<char*>(TXmlArena::AllocateFrom(arena, RecordBytes(size)));
    std::memcpy(record, &size, sizeof size);
    std::memcpy(record + sizeof size, text.data(), size);
    return record;
  }
  static std::size_t RecordBytes(std::uint32_t size) { return sizeof(std::uint32_t) + size; }
  // The piece an arena gives a record of that many bytes. Records of equal PieceBytes come from
  // the same place (the arena or the heap) and go back as the same piece.
  static std::size_t PieceBytes(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }
  static char* Record(const unsigned char* bytes) {
    char* record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
  }
};

// A packed text that is an object of its own.
template <std::size_t Width>
class TPackedText {
  using Bytes = TPackedBytes<Width>;

public:
  static constexpr std::size_t InPlaceMax = Bytes::InPlaceMax;

  TPackedText() { Bytes::Clear(bytes_); }
  TPackedText(const TPackedText&) = delete;
  TPackedText& operator=(const TPackedText&) = delete;

  std::string_view View() const { return Bytes::View(bytes_); }
  // See TPackedBytes::CopyOut.
  char* CopyOut(char* to) const { return Bytes::CopyOut(bytes_, to); }
  bool Empty() const { return Bytes::Empty(bytes_); }
  std::size_t RecordSize() const { return Bytes::RecordSize(bytes_); }
  void Assign(std::string_view text, TXmlArena* arena) { Bytes::Assign(bytes_, text, arena); }
  void Release(TXmlArena* arena) { Bytes::Release(bytes_, arena); }

private:
  alignas(8) unsigned char bytes_[Width];
};

}  // namespace korvane::xmldetail
