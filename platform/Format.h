#pragma once
/// \file
/// The format function of the run time: printf-like patterns over a list of typed arguments.
/// Conversions: \%s (text, or one character), \%d (signed integer), \%u, \%x (upper-case
/// hexadecimal, as the run time writes it), \%p (a pointer as fixed-width hexadecimal), %%; each
/// may carry a '-' flag, a width and a precision (\%.2x pads to two digits, \%.3s cuts a text to
/// three).
/// A pattern that does not fit its arguments raises EConvertError, never reads past them.

#include "platform/Export.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korvane {

/// One argument of Format: a text, a character, an integer or a pointer, converted implicitly
/// from the value given. A text argument refers to the caller's text, which must outlive the call.
class KORVANE_PLATFORM_EXPORT FormatArg {
public:
  /// What the argument holds.
  enum class Kind { Text, Char, Int, Pointer };
  /// \var FormatArg::Kind::Text
  /// A text, for \%s.
  /// \var FormatArg::Kind::Char
  /// One character, for \%s.
  /// \var FormatArg::Kind::Int
  /// An integer, for \%d, \%u and \%x.
  /// \var FormatArg::Kind::Pointer
  /// A pointer, for \%p.

  /// A text.
  FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
  /// A text.
  FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
  /// A text; a null pointer stands for the empty text.
  FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
  /// One character.
  FormatArg(char c) : kind_(Kind::Char), int_(static_cast<unsigned char>(c)) {}
  /// An integer.
  FormatArg(int v) : kind_(Kind::Int), int_(v) {}
  /// An integer.
  FormatArg(long v) : kind_(Kind::Int), int_(v) {}
  /// An integer.
  FormatArg(long long v) : kind_(Kind::Int), int_(v) {}
  /// An integer.
  FormatArg(unsigned v) : kind_(Kind::Int), int_(v) {}
  /// An integer; above the signed 64-bit range it wraps.
  FormatArg(unsigned long v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  /// An integer; above the signed 64-bit range it wraps.
  FormatArg(unsigned long long v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  /// An integer: a byte is a number here, unlike a char.
  FormatArg(unsigned char v) : kind_(Kind::Int), int_(v) {}
  /// A pointer.
  FormatArg(const void* p) : kind_(Kind::Pointer), int_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))) {}

  /// What the argument holds.
  Kind kind() const { return kind_; }
  /// The text of a Text argument; empty for the others.
  std::string_view text() const { return text_; }
  /// The value of a Char, Int or Pointer argument; 0 for a text.
  std::int64_t integer() const { return int_; }

private:
  Kind kind_;
  std::string_view text_;
  std::int64_t int_ = 0;
};

/// The pattern with each conversion replaced by the next argument (see Format.h); raises
/// EConvertError for a pattern that does not fit its arguments.
KORVANE_PLATFORM_EXPORT std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);
/// Format with no arguments: only %% may stand in the pattern.
inline std::string Format(std::string_view pattern) { return Format(pattern, {}); }

}  // namespace korvane
