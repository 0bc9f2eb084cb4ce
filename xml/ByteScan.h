#pragma once
// Internal to the reader: its classes of bytes, defined once in a table, and the scans it runs
// over every byte of a document, sixteen bytes at a time where the processor offers vector
// compares, one at a time (through the table) elsewhere and near the end of the bytes at hand.
// Each scan returns the first byte in [p, lim) that ends it, or lim.
//
// The runs scanned are short (an indent, a tag name, a value of a few words): a loop per byte
// costs a mispredicted exit per run, a library call costs more than the run.

#include "platform/Inline.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KORVANE_SCAN_SSE2 1
#else
#define KORVANE_SCAN_SSE2 0
#endif

namespace korvane::xmldetail {

// White space, and the bytes besides it that end a tag name. The table and the vector compares
// are both made from these lists.
inline constexpr char kSpaceBytes[] = {'\t', '\n', '\r', ' '};
inline constexpr char kNameEndMarks[] = {'/', ':', '>'};

enum CharClass : std::uint8_t {
  ccSpace = 1,     // white space
  ccNameEnd = 2,   // white space, '/', ':', '>': where a tag name ends
  ccAttrName = 4,  // A-Z a-z 0-9 _ -
  ccTagStop = 8,   // what tells an ordinary element in a child list: space ':' '>' '/'
};

struct TCharTable {
  std::array<std::uint8_t, 256> bits{};
  constexpr TCharTable() {
    for (char c : kSpaceBytes) Set(c, ccSpace | ccNameEnd);
    for (char c : kNameEndMarks) Set(c, ccNameEnd | ccTagStop);
    Set(' ', ccTagStop);
    for (int c = 0; c < 256; ++c) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
        bits[static_cast<std::size_t>(c)] |= ccAttrName;
    }
  }
  constexpr void Set(char c, int classes) { bits[static_cast<unsigned char>(c)] |= static_cast<std::uint8_t>(classes); }
};
inline constexpr TCharTable Chars{};

inline bool Is(char c, CharClass cls) { return (Chars.bits[static_cast<unsigned char>(c)] & cls) != 0; }
inline bool IsSpace(char c) { return Is(c, ccSpace); }

#if KORVANE_SCAN_SSE2
inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// The lanes of v that hold one of bytes[First, First + Count): a tree of compares, so that the
// result is as few steps away from the load as it can be.
template <std::size_t First, std::size_t Count, std::size_t N>
KORVANE_ALWAYS_INLINE __m128i EqAny(__m128i v, const char (&bytes)[N]) {
  if constexpr (Count == 1)
    return Eq(v, bytes[First]);
  else
    return _mm_or_si128(EqAny<First, Count / 2>(v, bytes), EqAny<First + Count / 2, Count - Count / 2>(v, bytes));
}
template <std::size_t N>
KORVANE_ALWAYS_INLINE __m128i EqAny(__m128i v, const char (&bytes)[N]) {
  return EqAny<0, N>(v, bytes);
}
inline unsigned Mask(__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); }
inline int FirstSet(unsigned mask) { return std::countr_zero(mask); }
#endif

// The first byte that is not white space.
inline const char* SkipSpaces(const char* p, const char* lim) {
  // Content often starts right away: a byte above the space ends the scan before it begins.
  if (p != lim && static_cast<unsigned char>(*p) > ' ') return p;
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const unsigned other = ~Mask(EqAny(Load(p), kSpaceBytes)) & 0xFFFFu;
    if (other != 0) return p + FirstSet(other);
    p += 16;
  }
#endif
  while (p != lim && IsSpace(*p)) ++p;
  return p;
}

// The first byte that ends a tag name.
inline const char* FindNameEnd(const char* p, const char* lim) {
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const __m128i v = Load(p);
    const unsigned found = Mask(_mm_or_si128(EqAny(v, kSpaceBytes), EqAny(v, kNameEndMarks)));
    if (found != 0) return p + FirstSet(found);
    p += 16;
  }
#endif
  while (p != lim && !Is(*p, ccNameEnd)) ++p;
  return p;
}

// The first byte equal to a or b.
inline const char* FindEither(const char* p, const char* lim, char a, char b) {
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const __m128i v = Load(p);
    const unsigned found = Mask(_mm_or_si128(Eq(v, a), Eq(v, b)));
    if (found != 0) return p + FirstSet(found);
    p += 16;
  }
#endif
  while (p != lim && *p != a && *p != b) ++p;
  return p;
}

// The first '<'. pair tells whether two spaces in a row come before it, ampersand whether an '&'
// does.
KORVANE_ALWAYS_INLINE const char* FindTextEnd(const char* p, const char* lim, bool& pair, bool& ampersand) {
  pair = false;
  ampersand = false;
  bool lastWasSpace = false;
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const __m128i v = Load(p);
    const unsigned open = Mask(Eq(v, '<'));
    const unsigned spaces = Mask(Eq(v, ' '));
    const unsigned amps = Mask(Eq(v, '&'));
    const unsigned before = open != 0 ? (open & (0u - open)) - 1 : 0xFFFFu;  // the bytes before the '<'
    // A space whose byte before it, in this block or the last, is a space too.
    if ((spaces & ((spaces << 1) | (lastWasSpace ? 1u : 0u)) & before) != 0) pair = true;
    if ((amps & before) != 0) ampersand = true;
    if (open != 0) return p + FirstSet(open);
    lastWasSpace = (spaces & 0x8000u) != 0;
    p += 16;
  }
#endif
  for (; p != lim && *p != '<'; ++p) {
    const bool space = *p == ' ';
    if (space && lastWasSpace) pair = true;
    if (*p == '&') ampersand = true;
    lastWasSpace = space;
  }
  return p;
}

}  // namespace korvane::xmldetail
