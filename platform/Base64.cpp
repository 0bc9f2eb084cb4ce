/*
 * Turns bytes into Base64 text and back, keeping no state between calls. Encoding packs three
 * bytes into 24 bits and writes them as four 6-bit indexes into kAlphabet. Decoding looks each
 * character up in kDecode, the inverse table built from kAlphabet at compile time, and writes
 * three bytes for every four values found.
 */
#include "platform/Base64.h"

#include <array>
#include <cstdint>

namespace korvane {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  // Values run from 0 to 63, so a negative entry marks a byte outside the alphabet.
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::string_view data) {
  const std::size_t chars = (data.size() + 2) / 3 * 4;
  // 57 bytes give 76 characters and no break, 58 give 80 and one. The test for 0 keeps the
  // unsigned chars - 1 from wrapping.
  const std::size_t breaks = chars == 0 ? 0 : (chars - 1) / kLineLength;
  std::string result;
  result.reserve(chars + 2 * breaks);
  std::size_t column = 0;
  auto put = [&](char c) {
    // The break waits for a further character, so a full last line gets none.
    if (column == kLineLength) {
      result += "\r\n";
      column = 0;
    }
    result += c;
    ++column;
  };
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16 |
                      static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8 |
                      static_cast<unsigned char>(data[i + 2]);
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  return result;
}

std::string DecodeBase64(std::string_view text) {
  std::string result;
  result.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::int8_t v = kDecode[static_cast<unsigned char>(c)];
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      result += static_cast<char>((bits >> 16) & 0xFF);
      result += static_cast<char>((bits >> 8) & 0xFF);
      result += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Two characters carry one byte, three carry two; a single one carries none.
  if (count == 2) {
    // The 12 bits end in 4 spare ones: "QQ" collects 1040, and 1040 >> 4 is 65, "A".
    result += static_cast<char>((bits >> 4) & 0xFF);
  } else if (count == 3) {
    result += static_cast<char>((bits >> 10) & 0xFF);
    result += static_cast<char>((bits >> 2) & 0xFF);
  }
  return result;
}

}  // namespace korvane
