#pragma once
// Entity encoding shared by the encoders and the writer, which encodes straight into its output
// buffer instead of building a string per value.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::xmldetail {

enum class EncodeMode {
  None,      // bytes go out as they are
  Entities,  // the five named entities
  XmlText,   // the five named entities and &#xNN; for bytes 0x80-0xFF
};

// Length of Text once encoded.
std::size_t EncodedLength(std::string_view Text, EncodeMode Mode);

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
