// The portable half of the runner: files in and out of the folder, and the report matching.

#include "ToolRunner.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace korvane::tooltest {

namespace fs = std::filesystem;

std::string ToolBinary() {
  const char* binary = std::getenv("TOVU_BINARY");
  if (binary == nullptr || *binary == '\0') return {};
  return fs::absolute(binary).string();
}

void WriteFiles(const std::string& Dir, const Files& Content) {
  for (const auto& [name, content] : Content) {
    const fs::path path = fs::path(Dir) / name;
    if (!name.empty() && name.back() == '/') {
      fs::create_directories(path);
      continue;
    }
    // Makes sub.d for "sub.d/list.xml", so a case need not list the folder itself.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
}

Files ReadFiles(const std::string& Dir) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(Dir)) {
    const std::string name = fs::relative(entry.path(), Dir).generic_string();
    if (entry.is_directory()) {
      // A folder is an entry of its own, so one that a run makes or removes shows in the
      // comparison.
      files[name + "/"] = "";
    } else if (!entry.is_regular_file()) {
      files[name + "|"] = "";  // opening a pipe would wait for a writer
    } else {
      // In one read: lists of many megabytes are compared too.
      std::ifstream in(entry.path(), std::ios::binary);
      std::string content(static_cast<std::size_t>(entry.file_size()), '\0');
      in.read(content.data(), static_cast<std::streamsize>(content.size()));
      // Cuts the buffer to the bytes read, so a file shorter than its reported size leaves no NUL
      // padding.
      content.resize(static_cast<std::size_t>(in.gcount()));
      files[name] = std::move(content);
    }
  }
  return files;
}

// Compares the literal pieces of Expected in turn and checks the digits between them; without a
// placeholder this is plain equality. The position in Actual never passes its end, because a
// matched piece and the width check both prove the characters are there, so compare cannot throw.
bool MatchesReport(const std::string& Actual, const std::string& Expected) {
  const std::string placeholder = "{addr}";
  // Two digits for each byte of a pointer: 16 in a 64-bit build, 8 in a 32-bit one. The size is
  // the test program's, so the tool must be built for the same width.
  const std::size_t width = sizeof(void*) * 2;
  std::size_t a = 0;
  std::size_t e = 0;
  for (;;) {
    const std::size_t next = Expected.find(placeholder, e);
    const std::string piece = Expected.substr(e, next == std::string::npos ? std::string::npos : next - e);
    if (Actual.compare(a, piece.size(), piece) != 0) return false;
    a += piece.size();
    if (next == std::string::npos) return a == Actual.size();
    if (a + width > Actual.size()) return false;
    for (std::size_t i = 0; i < width; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(Actual[a + i]))) return false;
    }
    a += width;
    e = next + placeholder.size();
  }
}

std::string Lines(std::initializer_list<std::string> Lines) {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

}  // namespace korvane::tooltest
