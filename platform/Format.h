#pragma once
// The format function of the run time: printf-like patterns over a list of typed arguments.
// Conversions: %s (text, or one character), %d (signed integer), %u, %x (upper-case hexadecimal,
// as the run time writes it), %p (a pointer as fixed-width hexadecimal), %%; each may carry a
// '-' flag, a width and a precision (%.2x pads to two digits, %.3s cuts a text to three).
// A pattern that does not fit its arguments raises EConvertError, never reads past them.

#include "platform/Export.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korvane {

class KORVANE_PLATFORM_EXPORT FormatArg {
public:
  enum class Kind { Text, Char, Int, Pointer };

  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
  FormatArg(char c) : kind_(Kind::Char), int_(static_cast<unsigned char>(c)) {}
  FormatArg(int v) : kind_(Kind::Int), int_(v) {}
  FormatArg(long v) : kind_(Kind::Int), int_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), int_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int), int_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned long long v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  FormatArg(unsigned char v) : kind_(Kind::Int), int_(v) {}
  FormatArg(const void* p) : kind_(Kind::Pointer), int_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))) {}

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  std::int64_t integer() const { return int_; }

private:
  Kind kind_;
  std::string_view text_;
  std::int64_t int_ = 0;
};

KORVANE_PLATFORM_EXPORT std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);
inline std::string Format(std::string_view pattern) { return Format(pattern, {}); }

}  // namespace korvane
