/*
 * Splits a file name after its last delimiter, so the two parts joined give the name back: "/a/b"
 * yields "/a/" and "b", "b" yields "" and "b".
 */
#include "platform/FileSystem.h"

namespace korvane {

std::string ExtractFilePath(std::string_view FileName) {
  const std::size_t last = FileName.find_last_of(PathDelimiters());
  return last == std::string_view::npos ? std::string() : std::string(FileName.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view FileName) {
  const std::size_t last = FileName.find_last_of(PathDelimiters());
  return std::string(last == std::string_view::npos ? FileName : FileName.substr(last + 1));
}

}  // namespace korvane
