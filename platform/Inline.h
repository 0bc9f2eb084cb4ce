#pragma once
// KORVANE_ALWAYS_INLINE before a function defined in a source file asks the compiler to inline it
// at every call in that file even where it judges the function too large: for the few steps of a
// hot loop that are functions of their own for clarity, not to be called. Where the compiler has
// no such request it is a plain inline.

#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_ALWAYS_INLINE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define KORVANE_ALWAYS_INLINE __forceinline
#else
#define KORVANE_ALWAYS_INLINE inline
#endif

// KORVANE_INLINE_LAMBDA after a lambda's parameter list asks the same for the lambda: for the
// steps of a hot loop written as lambdas beside it.
#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_INLINE_LAMBDA __attribute__((always_inline))
#else
#define KORVANE_INLINE_LAMBDA
#endif

// KORVANE_NOINLINE before a function keeps it out of its callers: for the rare step of a hot
// function (a table's growth), so that the hot code stays small.
#if defined(__GNUC__) || defined(__clang__)
#define KORVANE_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define KORVANE_NOINLINE __declspec(noinline)
#else
#define KORVANE_NOINLINE
#endif
