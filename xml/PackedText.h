#pragma once
// A text kept in Width bytes (8 or 16): up to Width - 1 bytes are held in place; a longer text
// lives in a record of its own (a 32-bit length, then the bytes) that the owner's arena or the
// heap provides. The owner says which with every change, and the same each time: the text does
// not remember it, so that it costs no more than its Width.
//
// In place, the first byte is twice the length plus one (odd); a record is named by its address
// in the first 8 bytes, which is a multiple of 8 (even).

#include "xml/Arena.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvane {

// Raised for a text of 4 GiB or more.
[[noreturn]] void RaisePackedTextTooLong();

template <std::size_t Width>
class TPackedText {
  static_assert(Width == 8 || Width == 16);
  static_assert(std::endian::native == std::endian::little, "the first byte must be the low byte of an address");

public:
  static constexpr std::size_t InPlaceMax = Width - 1;

  TPackedText() { bytes_[0] = 1; }
  TPackedText(const TPackedText&) = delete;
  TPackedText& operator=(const TPackedText&) = delete;

  std::string_view View() const {
    if (InPlace()) return {reinterpret_cast<const char*>(bytes_ + 1), static_cast<std::size_t>(bytes_[0] >> 1)};
    const char* record = Record();
    std::uint32_t size;
    std::memcpy(&size, record, sizeof size);
    return {record + sizeof size, size};
  }
  bool Empty() const { return bytes_[0] == 1; }
  // The bytes of the record that holds the text, or 0 for a text held in place.
  std::size_t RecordSize() const {
    if (InPlace()) return 0;
    std::uint32_t size;
    std::memcpy(&size, Record(), sizeof size);
    return RecordBytes(size);
  }

  // text may be a view of this text itself.
  void Assign(std::string_view text, TXmlArena* arena) {
    if (text.size() <= InPlaceMax && InPlace()) {
      // In place before and after; the bytes may be this text's own.
      CopyShort(text.data(), text.size(), bytes_ + 1);
      bytes_[0] = static_cast<unsigned char>(text.size() * 2 + 1);
      return;
    }
    if (text.size() <= InPlaceMax) {
      // Copied out first: they may lie in the record about to be released.
      unsigned char packed[Width] = {};
      packed[0] = static_cast<unsigned char>(text.size() * 2 + 1);
      if (!text.empty()) std::memcpy(packed + 1, text.data(), text.size());
      Release(arena);
      std::memcpy(bytes_, packed, Width);
      return;
    }
    if (text.size() > UINT32_MAX) RaisePackedTextTooLong();
    auto size = static_cast<std::uint32_t>(text.size());
    if (!InPlace()) {
      // Values are often overwritten with texts of about the same length: the record takes the
      // new text in place when it has the room. An arena piece has the room of its next multiple
      // of 8; a heap block is known to have only the room of its text.
      char* record = Record();
      std::uint32_t oldSize;
      std::memcpy(&oldSize, record, sizeof oldSize);
      const bool inArena = arena != nullptr && RecordBytes(oldSize) <= TXmlArena::MaxPiece;
      if (PieceBytes(RecordBytes(oldSize)) == PieceBytes(RecordBytes(size)) && (inArena || size <= oldSize)) {
        std::memmove(record + sizeof size, text.data(), size);  // text may lie in this record
        std::memcpy(record, &size, sizeof size);
        return;
      }
    }
    auto* record = static_cast<char*>(TXmlArena::AllocateFrom(arena, RecordBytes(size)));
    std::memcpy(record, &size, sizeof size);
    std::memcpy(record + sizeof size, text.data(), size);
    Release(arena);
    std::memcpy(bytes_, &record, sizeof record);
  }

  // Back to the empty text.
  void Release(TXmlArena* arena) {
    if (!InPlace()) {
      char* record = Record();
      std::uint32_t size;
      std::memcpy(&size, record, sizeof size);
      TXmlArena::Free(arena, record, RecordBytes(size));
    }
    bytes_[0] = 1;
  }

private:
  // Copies size (at most InPlaceMax) bytes with a few fixed-size moves instead of a call: every
  // byte is loaded before any is stored, so source and target may overlap.
  static void CopyShort(const char* from, std::size_t size, unsigned char* to) {
    if (size >= 8) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + size - 4, &tail, 4);
    } else if (size > 0) {
      const char first = from[0], middle = from[size / 2], last = from[size - 1];
      to[0] = static_cast<unsigned char>(first);
      to[size / 2] = static_cast<unsigned char>(middle);
      to[size - 1] = static_cast<unsigned char>(last);
    }
  }

  static std::size_t RecordBytes(std::uint32_t size) { return sizeof(std::uint32_t) + size; }
  // The piece an arena gives a record of that many bytes. Records of equal PieceBytes come from
  // the same place (the arena or the heap) and go back as the same piece.
  static std::size_t PieceBytes(std::size_t bytes) { return (bytes + 7) & ~std::size_t{7}; }
  bool InPlace() const { return (bytes_[0] & 1) != 0; }
  char* Record() const {
    char* record;
    std::memcpy(&record, bytes_, sizeof record);
    return record;
  }

  alignas(8) unsigned char bytes_[Width];
};

}  // namespace korvane
