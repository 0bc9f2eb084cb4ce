#pragma once
// Entity encoding shared by the encoders and the writer, which encodes straight into its output
// buffer instead of building a string per value.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KORVANE_ENCODE_SSE2 1
#else
#define KORVANE_ENCODE_SSE2 0
#endif

namespace korvane::xmldetail {

enum class EncodeMode {
  None,      // bytes go out as they are
  Entities,  // the five named entities
  XmlText,   // the five named entities and &#xNN; for bytes 0x80-0xFF
};

// Length of Text once encoded.
std::size_t EncodedLength(std::string_view Text, EncodeMode Mode);

// Whether Mode replaces any byte of Text. Nearly every name and value needs nothing: the scan
// takes sixteen bytes at a time where the processor offers vector compares, and a short text
// (most are) in one step.
inline bool NeedsEncoding(std::string_view Text, EncodeMode Mode) {
  if (Mode == EncodeMode::None) return false;
#if KORVANE_ENCODE_SSE2
  const auto special = [Mode](__m128i v) {
    const auto eq = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i named =
        _mm_or_si128(_mm_or_si128(eq('"'), eq('&')), _mm_or_si128(_mm_or_si128(eq('\''), eq('<')), eq('>')));
    int found = _mm_movemask_epi8(named);
    if (Mode == EncodeMode::XmlText) found |= _mm_movemask_epi8(v);  // bytes 0x80-0xFF
    return found != 0;
  };
  const char* p = Text.data();
  std::size_t n = Text.size();
  if (n >= 16) {
    for (; n > 16; p += 16, n -= 16)
      if (special(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) return true;
    return special(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)));  // the last 16, overlapping
  }
  // Fewer than 16 bytes, gathered without reading past them: two overlapping halves cover them
  // all, and the zero bytes that fill the rest are never replaced.
  std::uint64_t low = 0, high = 0;
  if (n >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    low = head | std::uint64_t{tail} << 32;
  } else if (n > 0) {
    low = static_cast<unsigned char>(p[0]) | std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
          std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  } else {
    return false;
  }
  return special(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#else
  return EncodedLength(Text, Mode) != Text.size();
#endif
}

// Writes the encoded Text at Out, which has room for EncodedLength(Text, Mode) bytes; returns
// the end of what was written.
char* EncodeTo(char* Out, std::string_view Text, EncodeMode Mode);

// Appends the encoded Text to Out.
void AppendEncoded(std::string& Out, std::string_view Text, EncodeMode Mode);

// An attribute value, as it stands after the document's encoding, in quotes the reader ends it
// at: double quotes unless it holds one, else apostrophes unless it holds one of those too. A
// value with both gets double quotes and "&quot;" for each double quote inside, which only a
// reader that decodes turns back. Returns the quote; Inner is the text between the quotes,
// in Value itself or, when rewritten, in Scratch.
char QuoteAttributeValue(std::string_view Value, std::string& Scratch, std::string_view& Inner);

}  // namespace korvane::xmldetail
