// Entity encoding of names and values on their way out.
#include "xml/EntityEncoding.h"
#include "xml/SimpleXml.h"

#include <array>
#include <cstring>

namespace korvane {
namespace xmldetail {
namespace {

// Per byte: 0 copies it; otherwise the length of its replacement. The tables differ only in
// bytes 0x80-0xFF.
struct TEncodeTable {
  // Each width must equal the number of bytes Replace writes for that byte: EncodedLength sizes
  // buffers from it and EncodeTo fills them unchecked.
  std::array<unsigned char, 256> width{};
  constexpr explicit TEncodeTable(bool highBytes) {
    width['"'] = 6;   // &quot;
    width['&'] = 5;   // &amp;
    width['\''] = 6;  // &apos;
    width['<'] = 4;   // &lt;
    width['>'] = 4;   // &gt;
    if (highBytes)
      for (int c = 0x80; c <= 0xFF; ++c) width[static_cast<std::size_t>(c)] = 6;  // &#xNN;
  }
};

constexpr TEncodeTable kEntities(false);
constexpr TEncodeTable kXmlText(true);

// Null stands for None, which callers take as a plain copy.
const TEncodeTable* TableFor(EncodeMode Mode) {
  switch (Mode) {
    case EncodeMode::Entities: return &kEntities;
    case EncodeMode::XmlText: return &kXmlText;
    case EncodeMode::None: break;
  }
  return nullptr;
}

// Writes no terminating zero and returns the position after the replacement. Bytes without a named
// entity become two hex digits: 0xE9 splits into 14 and 9 and gives &#xE9;.
char* Replace(char* out, unsigned char c) {
  const char* named = nullptr;
  switch (c) {
    case '"': named = "&quot;"; break;
    case '&': named = "&amp;"; break;
    case '\'': named = "&apos;"; break;
    case '<': named = "&lt;"; break;
    case '>': named = "&gt;"; break;
    default: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out[0] = '&';
      out[1] = '#';
      out[2] = 'x';
      out[3] = kHex[c >> 4];
      out[4] = kHex[c & 0xF];
      out[5] = ';';
      return out + 6;
    }
  }
  std::size_t n = std::strlen(named);
  std::memcpy(out, named, n);
  return out + n;
}

}  // namespace

// Starts from the plain length and adds what each replacement has beyond its one source byte:
// "a<b" gives 3 + (4 - 1) = 6.
std::size_t EncodedLength(std::string_view Text, EncodeMode Mode) {
  const TEncodeTable* table = TableFor(Mode);
  if (table == nullptr) return Text.size();
  std::size_t length = Text.size();
  for (unsigned char c : Text)
    if (table->width[c] != 0) length += table->width[c] - 1U;
  return length;
}

char* EncodeTo(char* Out, std::string_view Text, EncodeMode Mode) {
  const TEncodeTable* table = TableFor(Mode);
  if (table == nullptr) {
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!Text.empty()) std::memcpy(Out, Text.data(), Text.size());
    return Out + Text.size();
  }
  const char* p = Text.data();
  const char* end = p + Text.size();
  while (p < end) {
    // Copy the run of bytes that need no replacement in one go.
    const char* run = p;
    while (p < end && table->width[static_cast<unsigned char>(*p)] == 0) ++p;
    if (p != run) {
      std::memcpy(Out, run, static_cast<std::size_t>(p - run));
      Out += p - run;
    }
    // The run stopped at the end or at a byte to replace. The cast matters where char is signed:
    // 0x80-0xFF would otherwise be negative.
    if (p < end) Out = Replace(Out, static_cast<unsigned char>(*p++));
  }
  return Out;
}

// Text must not view Out, since the resize can move or overwrite what it points to.
void AppendEncoded(std::string& Out, std::string_view Text, EncodeMode Mode) {
  std::size_t at = Out.size();
  Out.resize(at + EncodedLength(Text, Mode));
  EncodeTo(Out.data() + at, Text, Mode);
}

// Value must not view Scratch, which is cleared before Value is read. Inner owns nothing and lasts
// only as long as the string it points into. Ampersands stay as they are because Value is already
// encoded.
char QuoteAttributeValue(std::string_view Value, std::string& Scratch, std::string_view& Inner) {
  Inner = Value;
  if (Value.find('"') == std::string_view::npos) return '"';
  if (Value.find('\'') == std::string_view::npos) return '\'';
  Scratch.clear();
  for (char c : Value) {
    if (c == '"')
      Scratch += "&quot;";
    else
      Scratch += c;
  }
  Inner = Scratch;
  return '"';
}

}  // namespace xmldetail

namespace {

std::string Encode(std::string_view Text, xmldetail::EncodeMode Mode) {
  // Sized exactly up front: one allocation, nothing to cut back afterwards.
  std::string result;
  xmldetail::AppendEncoded(result, Text, Mode);
  return result;
}

}  // namespace

std::string EncodeXmlText(std::string_view Text) { return Encode(Text, xmldetail::EncodeMode::XmlText); }

std::string EncodeEntities(std::string_view Text) { return Encode(Text, xmldetail::EncodeMode::Entities); }

// A handler replaces the built-in encoding entirely, whatever the options say. With both options
// set, sxoAutoEncodeValue wins; its table covers the five entities too. With none of these, Value
// stays unchanged. Encoding twice is not harmless: the & of an existing entity is encoded again.
void TSimpleXML::EncodeValue(std::string& Value) {
  if (onEncodeValue_) {
    onEncodeValue_(*this, Value);
  } else if (options_.Contains(sxoAutoEncodeValue)) {
    Value = EncodeXmlText(Value);
  } else if (options_.Contains(sxoAutoEncodeEntity)) {
    Value = EncodeEntities(Value);
  }
}

}  // namespace korvane
