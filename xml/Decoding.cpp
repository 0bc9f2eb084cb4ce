// Decoding of entity and character references in attribute values and text.

#include "platform/Text.h"
#include "xml/ByteScan.h"
#include "xml/SimpleXml.h"

#include <cstdint>
#include <limits>

namespace korvane {

namespace {

struct TNamedEntity {
  std::string_view name;  // after the '&', with the ';'
  char character;
};
constexpr TNamedEntity namedEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'},
};

bool StartsWithIgnoreCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (LoCase(text[i]) != head[i]) return false;
  return true;
}

int DigitValue(char c, bool hex) {
  const int value = HexDigitValue(c);
  return value < (hex ? 16 : 10) ? value : -1;
}

// The number written by digits, if they are all digits of the base and it fits an integer.
// Gives up at the first byte that is no digit, so a scan stays linear.
bool ParseCharCode(std::string_view digits, bool hex, std::int32_t& code) {
  if (digits.empty()) return false;
  std::int64_t value = 0;
  for (char c : digits) {
    int d = DigitValue(c, hex);
    if (d < 0) return false;
    value = value * (hex ? 16 : 10) + d;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
  }
  code = static_cast<std::int32_t>(value);
  return true;
}

// Decodes text[from..] into text[to..] (to <= from, the output never being longer) and returns
// the length of the result.
std::size_t DecodeInPlace(char* text, std::size_t size, std::size_t from, bool numeric) {
  std::size_t out = from;
  std::size_t i = from;
  std::string_view all(text, size);
  std::size_t semicolon = 0;  // the first ';' at or after some earlier position
  bool semicolonKnown = false;
  while (i < size) {
    char c = text[i];
    if (c != '&') {
      text[out++] = c;
      ++i;
      continue;
    }
    if (numeric && i + 1 < size && text[i + 1] == '#') {
      std::size_t digits = i + 2;
      bool hex = digits < size && (text[digits] == 'x' || text[digits] == 'X');
      if (hex) ++digits;
      // The digits run to the first ';' that follows, wherever it is.
      if (!semicolonKnown || (semicolon != std::string_view::npos && semicolon < digits)) {
        semicolon = all.find(';', digits);
        semicolonKnown = true;
      }
      std::int32_t code = 0;
      if (semicolon != std::string_view::npos &&
          ParseCharCode(all.substr(digits, semicolon - digits), hex, code) && code > 0) {
        text[out++] = static_cast<char>(code & 0xFF);
        i = semicolon + 1;
        continue;
      }
      text[out++] = '&';
      ++i;
      continue;
    }
    bool matched = false;
    for (const TNamedEntity& entity : namedEntities) {
      if (StartsWithIgnoreCase(all.substr(i + 1), entity.name)) {
        text[out++] = entity.character;
        i += 1 + entity.name.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      text[out++] = '&';
      ++i;
    }
  }
  return out;
}

}  // namespace

void DecodeXmlText(std::string& Text) {
  // Most texts are short and hold no reference: the scan costs no library call.
  const char* const begin = Text.data();
  const char* const end = begin + Text.size();
  const char* const amp = xmldetail::FindEither(begin, end, '&', '&');
  if (amp == end) return;
  const auto first = static_cast<std::size_t>(amp - begin);
  Text.resize(DecodeInPlace(Text.data(), Text.size(), first, true));
}

std::string DecodeEntities(std::string_view Text) {
  std::string result(Text);
  std::size_t first = result.find('&');
  if (first != std::string::npos) result.resize(DecodeInPlace(result.data(), result.size(), first, false));
  return result;
}

}  // namespace korvane
