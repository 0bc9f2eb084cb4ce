/*
 * Splits a line from left to right: each NextParam call returns the position where the next one
 * resumes, until an argument comes out empty.
 */
#include "tovu/SplitCommandLine.h"

#include <cstddef>

namespace korvane {

namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Reads one argument starting at Pos; returns the position after it.
std::size_t NextParam(std::string_view Line, std::size_t Pos, std::string& Param) {
  const std::size_t end = Line.size();
  for (;;) {
    while (Pos < end && IsSeparator(Line[Pos])) ++Pos;
    // The outer loop repeats because blanks may follow a skipped pair: "" "" a yields a.
    if (Pos + 1 < end && Line[Pos] == '"' && Line[Pos + 1] == '"') {
      Pos += 2;
    } else {
      break;
    }
  }
  Param.clear();
  while (Pos < end && !IsSeparator(Line[Pos])) {
    // Quotes may open inside an argument and don't end it: a"b c"d becomes ab cd.
    if (Line[Pos] == '"') {
      ++Pos;
      while (Pos < end && Line[Pos] != '"') Param += Line[Pos++];
      if (Pos < end && Line[Pos] == '"') ++Pos;
    } else {
      Param += Line[Pos++];
    }
  }
  return Pos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view CommandLine) {
  // Everything after a NUL is not part of the line.
  const std::size_t nul = CommandLine.find('\0');
  if (nul != std::string_view::npos) CommandLine = CommandLine.substr(0, nul);

  // Element 0 is read outside the loop, so an empty line still gives one element.
  std::vector<std::string> params(1);
  std::size_t pos = NextParam(CommandLine, 0, params[0]);
  std::string param;
  for (;;) {
    pos = NextParam(CommandLine, pos, param);
    if (param.empty()) break;
    params.push_back(param);
  }
  return params;
}

}  // namespace korvane
