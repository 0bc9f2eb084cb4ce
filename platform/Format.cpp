/*
 * Expands a pattern in one pass from left to right: plain characters are copied, and each
 * conversion takes the next argument, renders it into a piece, pads that to the width and appends
 * it. The argument's kind is checked before its value is used. A wrong kind, an unknown letter, a
 * conversion cut short or a missing argument ends in BadFormat, which throws, so no partial text
 * is returned.
 */
#include "platform/Format.h"

#include "platform/Exceptions.h"

#include <cstddef>

namespace korvane {
namespace {

[[noreturn]] void BadFormat(std::string_view pattern) {
  std::string message = "Format '";
  message.append(pattern);
  message += "' invalid or incompatible with argument";
  throw EConvertError(std::move(message));
}

void AppendHex(std::string& out, std::uint64_t value, int minDigits) {
  // Sixteen digits hold 64 bits at four bits each; they come lowest first and are written out
  // backwards.
  char digits[16];
  int n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int i = n; i < minDigits; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

void AppendDecimal(std::string& out, std::int64_t value, int minDigits) {
  // Negated as unsigned, because the lowest 64-bit value has no positive counterpart; its
  // magnitude has 19 digits and fits the buffer.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  // The zeros follow the sign and do not count it: -5 with precision 3 gives "-005".
  for (int i = n; i < minDigits; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  const FormatArg* next = args.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < pattern.size() && pattern[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    bool leftAlign = false;
    if (i < pattern.size() && pattern[i] == '-') {
      leftAlign = true;
      ++i;
    }
    int width = -1;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
      width = (width < 0 ? 0 : width) * 10 + (pattern[i++] - '0');
      // Tested after each digit, so the number never grows past 40969 and cannot overflow an int.
      if (width > 4096) BadFormat(pattern);
    }
    int precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
      ++i;
      precision = 0;
      while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        precision = precision * 10 + (pattern[i++] - '0');
        if (precision > 4096) BadFormat(pattern);
      }
    }
    // Must precede the two reads below, which advance without a check of their own.
    if (i >= pattern.size() || next == args.end()) BadFormat(pattern);
    const FormatArg& arg = *next++;
    std::string piece;
    switch (pattern[i++]) {
      case 's':
      case 'S':
        if (arg.kind() == FormatArg::Kind::Text) {
          std::string_view text = arg.text();
          if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text = text.substr(0, precision);
          piece.assign(text);
        } else if (arg.kind() == FormatArg::Kind::Char) {
          piece.assign(1, static_cast<char>(arg.integer()));
        } else {
          BadFormat(pattern);
        }
        break;
      case 'd':
      case 'D':
      case 'u':
      case 'U':
        if (arg.kind() != FormatArg::Kind::Int && arg.kind() != FormatArg::Kind::Char) BadFormat(pattern);
        AppendDecimal(piece, arg.integer(), precision);
        break;
      case 'x':
      case 'X':
        if (arg.kind() != FormatArg::Kind::Int && arg.kind() != FormatArg::Kind::Char) BadFormat(pattern);
        // A negative number shows its 64-bit two's complement: -1 gives sixteen F's, even from an
        // int.
        AppendHex(piece, static_cast<std::uint64_t>(arg.integer()), precision);
        break;
      case 'p':
      case 'P':
        if (arg.kind() != FormatArg::Kind::Pointer) BadFormat(pattern);
        AppendHex(piece, static_cast<std::uint64_t>(arg.integer()), static_cast<int>(sizeof(void*) * 2));
        break;
      default:
        BadFormat(pattern);
    }
    // Width only pads and never cuts: "%5d" with 42 gives three blanks and "42".
    if (width > 0 && piece.size() < static_cast<std::size_t>(width)) {
      std::string pad(static_cast<std::size_t>(width) - piece.size(), ' ');
      piece = leftAlign ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

}  // namespace korvane
