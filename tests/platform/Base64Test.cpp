// MIME Base64: the alphabet and padding, 76-character lines, and a tolerant decoder.

#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Checks the encoder and decoder against fixed pairs of data and text, on line breaks, and on
// round trips of growing data. StandardVectors uses its pairs in both directions; the tolerant
// cases are only decoded, since the encoder would not write those texts.
struct Vector {
  const char* data;
  const char* text;
};

TEST(Base64, StandardVectors) {
  const Vector vectors[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(EncodeBase64(v.data), v.text) << v.data;
    EXPECT_EQ(DecodeBase64(v.text), v.data) << v.text;
  }
}

TEST(Base64, LinesOf76CharactersWithoutATrailingBreak) {
  // The sizes sit around full lines: 57 bytes are 19 groups of three and fill 76 characters, 58
  // start a second line, and 114 fill two lines exactly, where a trailing break would show as an
  // empty last line.
  for (std::size_t size : {56U, 57U, 58U, 114U, 1000U}) {
    SCOPED_TRACE(size);
    std::string data;
    for (std::size_t i = 0; i < size; ++i) data += static_cast<char>(i * 7);
    const std::string text = EncodeBase64(data);
    std::size_t start = 0;
    std::size_t lines = 0;
    while (true) {
      const std::size_t br = text.find("\r\n", start);
      const std::size_t length = (br == std::string::npos ? text.size() : br) - start;
      ++lines;
      if (br == std::string::npos) {
        EXPECT_GT(length, 0U);
        EXPECT_LE(length, 76U);
        break;
      }
      EXPECT_EQ(length, 76U);
      start = br + 2;
    }
    // Each started group of three bytes gives four characters: 58 bytes make 20 groups, 80
    // characters and so 2 lines.
    EXPECT_EQ(lines, ((size + 2) / 3 * 4 + 75) / 76);
    EXPECT_EQ(DecodeBase64(text), data);
  }
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::string data;
  // The data passes through all remainders of three and all byte values; the cast wraps from 255
  // to 0.
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(DecodeBase64(EncodeBase64(data)), data);
    data += static_cast<char>(i);
  }
}

TEST(Base64, DecoderIgnoresWhatIsNotInTheAlphabet) {
  // Decoding ends at the first padding sign, so "Zm9v=YmFy" gives only "foo". Missing padding is
  // accepted, but a lone "Z" carries six bits, too few for a byte, and yields nothing.
  const Vector cases[] = {
      {"foobar", "Zm9v\r\nYmFy"}, {"foobar", " Zm9v YmFy "}, {"foo", "Zm9v=YmFy"},
      {"f", "Zg"},                {"fo", "Zm8"},             {"", "Z"},
      {"", "!!!"},                {"", "===="},
  };
  for (const Vector& c : cases) EXPECT_EQ(DecodeBase64(c.text), c.data) << c.text;
}

}  // namespace
}  // namespace korvane
