// The reader's byte scans against one-byte-at-a-time loops: every length up to three vector
// blocks, with the byte that ends the scan at every position, so that block edges, the tail
// after the last whole block and runs that cross an edge all come up.
#include "xml/ByteScan.h"
#include "xml/TagNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace korvane::xmldetail {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool EndsName(char c) { return IsSpace(c) || c == '/' || c == ':' || c == '>'; }

std::size_t ScalarSkipSpaces(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  return i;
}
std::size_t ScalarNameEnd(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && !EndsName(s[i])) ++i;
  return i;
}
std::size_t ScalarEither(const std::string& s, char a, char b) {
  std::size_t i = 0;
  while (i < s.size() && s[i] != a && s[i] != b) ++i;
  return i;
}
std::size_t ScalarTextEnd(const std::string& s, bool& pair, bool& ampersand) {
  const std::size_t end = std::min(s.find('<'), s.size());
  pair = s.substr(0, end).find("  ") != std::string::npos;
  ampersand = s.substr(0, end).find('&') != std::string::npos;
  return end;
}

// Checks every scan on text, which is copied to a block of its own size so that a read past its
// end shows under the sanitizers.
void CheckAll(const std::string& text) {
  SCOPED_TRACE(::testing::PrintToString(text));
  auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.data(), text.size());
  const char* p = block.get();
  const char* lim = p + text.size();
  EXPECT_EQ(xmldetail::SkipSpaces(p, lim) - p, static_cast<std::ptrdiff_t>(ScalarSkipSpaces(text)));
  EXPECT_EQ(xmldetail::FindNameEnd(p, lim) - p, static_cast<std::ptrdiff_t>(ScalarNameEnd(text)));
  EXPECT_EQ(xmldetail::FindEither(p, lim, '>', ':') - p, static_cast<std::ptrdiff_t>(ScalarEither(text, '>', ':')));
  bool pair = false;
  bool ampersand = false;
  bool expectedPair = false;
  bool expectedAmpersand = false;
  EXPECT_EQ(xmldetail::FindTextEnd(p, lim, pair, ampersand) - p,
            static_cast<std::ptrdiff_t>(ScalarTextEnd(text, expectedPair, expectedAmpersand)));
  EXPECT_EQ(pair, expectedPair);
  EXPECT_EQ(ampersand, expectedAmpersand);
}

TEST(ReaderByteScan, EveryStopAtEveryPosition) {
  const char stops[] = {'<', '>', ':', '/', '&', 'a', '\xE9', '\0'};
  const char fills[] = {' ', '\t', '\n', '\r', 'x'};
  for (std::size_t length = 0; length <= 48; ++length) {
    for (char fill : fills) {
      CheckAll(std::string(length, fill));
      for (std::size_t at = 0; at < length; ++at)
        for (char stop : stops) {
          std::string text(length, fill);
          text[at] = stop;
          CheckAll(text);
        }
    }
  }
}

// Every byte value, alone (the byte-at-a-time path) and ending a run of sixteen and more (the
// vector path): the reader's table of classes and its scans agree with the definitions above.
TEST(ReaderByteScan, EveryByteValue) {
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE(value);
    EXPECT_EQ(Is(c, ccSpace), IsSpace(c));
    EXPECT_EQ(Is(c, ccNameEnd), EndsName(c));
    CheckAll(std::string(1, c));
    CheckAll(std::string(16, 'x') + c + "x");
    CheckAll(std::string(16, ' ') + c + " ");
  }
}

// Where the reader ends a tag name, as the library tells the XML storage: at the first white
// space, '/', ':' or '>', on both paths of the scan.
TEST(ReaderByteScan, TagNameLength) {
  const struct {
    std::string name;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a b", 1},
      {"a\tb", 1},
      {"a\r\nb", 1},
      {"a/b", 1},
      {"a:b", 1},
      {"a>b", 1},
      {"a<b!?&=\"", 8},
      {"\xE9t\xE9", 3},
      {std::string(40, 'n'), 40},
      {std::string(20, 'n') + ":x", 20},
  };
  for (const auto& c : cases) EXPECT_EQ(TagNameLength(c.name), c.length) << ::testing::PrintToString(c.name);
}

TEST(ReaderByteScan, SpacePairsAcrossBlockEdges) {
  // Two spaces in a row at every position, single spaces elsewhere, with and without a '<'
  // before or after them.
  for (std::size_t length = 2; length <= 48; ++length)
    for (std::size_t at = 0; at + 1 < length; ++at) {
      std::string text(length, 'w');
      for (std::size_t i = 1; i < length; i += 3) text[i] = ' ';
      text[at] = ' ';
      text[at + 1] = ' ';
      CheckAll(text);
      for (std::size_t open : {std::size_t{0}, at, at + 1, length - 1}) {
        std::string cut = text;
        cut[open] = '<';
        CheckAll(cut);
      }
    }
}

TEST(ReaderByteScan, RandomTextsOfTheBytesThatMatter) {
  std::mt19937 random(20261216);
  const char alphabet[] = {' ', ' ', '\t', '\n', '\r', '<', '>', ':', '/', '&', 'a', 'b', '\x80', '\xFF'};
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    CheckAll(text);
  }
}

}  // namespace
}  // namespace korvane::xmldetail
