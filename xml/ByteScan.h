#pragma once
// Internal to the reader: the scans it runs over every byte of a document, sixteen bytes at a
// time where the processor offers vector compares, one at a time elsewhere and near the end of
// the bytes at hand. Each returns the first byte in [p, lim) that ends the scan, or lim.
//
// The runs scanned are short (an indent, a tag name, a value of a few words): a loop per byte
// costs a mispredicted exit per run, a library call costs more than the run.

#include "platform/Inline.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KORVANE_SCAN_SSE2 1
#else
#define KORVANE_SCAN_SSE2 0
#endif

namespace korvane::xmldetail {

#if KORVANE_SCAN_SSE2
inline __m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
inline int FirstSet(unsigned mask) { return std::countr_zero(mask); }
#endif

// The first byte that is not a tab, line feed, carriage return or space.
inline const char* SkipSpaces(const char* p, const char* lim) {
  // Content often starts right away: a byte above the space ends the scan before it begins.
  if (p != lim && static_cast<unsigned char>(*p) > ' ') return p;
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const __m128i v = Load(p);
    const __m128i space = _mm_or_si128(_mm_or_si128(Eq(v, ' '), Eq(v, '\n')), _mm_or_si128(Eq(v, '\r'), Eq(v, '\t')));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu;
    if (other != 0) return p + FirstSet(other);
    p += 16;
  }
#endif
  while (p != lim && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  return p;
}

// The first byte that ends a tag name: whitespace, '/', ':' or '>'.
inline const char* FindNameEnd(const char* p, const char* lim) {
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const __m128i v = Load(p);
    const __m128i space = _mm_or_si128(_mm_or_si128(Eq(v, ' '), Eq(v, '\n')), _mm_or_si128(Eq(v, '\r'), Eq(v, '\t')));
    const __m128i stop = _mm_or_si128(space, _mm_or_si128(_mm_or_si128(Eq(v, '/'), Eq(v, ':')), Eq(v, '>')));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (found != 0) return p + FirstSet(found);
    p += 16;
  }
#endif
  while (p != lim && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t' && *p != '/' && *p != ':' && *p != '>') ++p;
  return p;
}

// The first byte equal to a or b.
inline const char* FindEither(const char* p, const char* lim, char a, char b) {
#if KORVANE_SCAN_SSE2
  while (lim - p >= 16) {
    const __m128i v = Load(p);
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(Eq(v, a), Eq(v, b))));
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
    const auto open = static_cast<unsigned>(_mm_movemask_epi8(Eq(v, '<')));
    const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(Eq(v, ' ')));
    const auto amps = static_cast<unsigned>(_mm_movemask_epi8(Eq(v, '&')));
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
