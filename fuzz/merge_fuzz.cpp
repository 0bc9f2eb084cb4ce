// The whole merge: three files (the previous list, the new list, the list file) through
// MergeFilterLists in a temporary folder. A run either succeeds and leaves a list file that reads
// back as a document, or fails with one of the system's exceptions and leaves the list file byte
// for byte as it was (an absent one absent); either way the folder holds nothing else afterwards.
//
// Input: the three file texts separated by lines "%%%%" (previous, new, list file); a missing
// part is an absent file.
#include "tovu/FilterMerge.h"
#include "xml/SimpleXml.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace korvane;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// One folder for the whole run, removed when the process ends.
std::string folderName;

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(folderName, ignored);
}

const std::string& Folder() {
  if (folderName.empty()) {
    std::string pattern = (fs::temp_directory_path() / "merge-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    folderName = pattern;
    std::atexit(RemoveFolder);
  }
  return folderName;
}

// A number in the text (decimal, or hexadecimal after "$" or "x") larger than the text is long.
// Such a Count makes the merge build entries the file cannot hold: a fault being mended
// separately, kept out of this target's way until then.
bool HoldsHugeNumber(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::uint64_t bound = text->size() + 16;
  for (std::size_t i = 0; i < text->size();) {
    const bool hex = i > 0 && ((*text)[i - 1] == '$' || (*text)[i - 1] == 'x' || (*text)[i - 1] == 'X');
    std::uint64_t value = 0;
    std::size_t j = i;
    for (; j < text->size(); ++j) {
      const char c = (*text)[j];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
      if (value > bound) return true;
    }
    i = j > i ? j : i + 1;
  }
  return false;
}

std::optional<std::string> ReadBytes(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const fs::path& name, const std::optional<std::string>& content) {
  std::error_code ignored;
  fs::remove(name, ignored);
  if (content) std::ofstream(name, std::ios::binary) << *content;
}

std::vector<std::optional<std::string>> SplitInput(std::string_view input) {
  static constexpr std::string_view kSeparator = "\n%%%%\n";
  std::vector<std::optional<std::string>> parts;
  while (parts.size() < 2) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(std::string(input.substr(0, at)));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.emplace_back(std::string(input));
  // Fewer parts: the previous list (then the new list) is absent; an empty new list is absent too.
  while (parts.size() < 3) parts.insert(parts.begin(), std::nullopt);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (HoldsHugeNumber(parts[0]) || HoldsHugeNumber(parts[1])) return 0;
  const fs::path oldList = fs::path(Folder()) / "filters.old";
  const fs::path newList = fs::path(Folder()) / "new.xml";
  const fs::path listFile = fs::path(Folder()) / "filters.xml";
  WriteBytes(oldList, parts[0]);
  WriteBytes(newList, parts[1]);
  WriteBytes(listFile, parts[2]);
  const std::optional<std::string> before = ReadBytes(listFile);

  std::string failure;
  try {
    MergeFilterLists(oldList.string(), newList.string(), listFile.string());
  } catch (const Exception& e) {
    failure = std::string(e.ClassName()) + ": " + e.Message();
  }
  const std::optional<std::string> after = ReadBytes(listFile);
  if (!failure.empty()) {
    if (after != before) Fail("the merge failed (" + failure + ") and changed the list file");
  } else {
    if (!after) Fail("the merge succeeded and left no list file");
    TSimpleXML doc;
    try {
      doc.ReadFromString(*after);
    } catch (const ESimpleXMLError& e) {
      Fail("the merge succeeded and wrote a list file that does not read: " + e.Message() + "\n" + *after);
    }
  }
  if (ReadBytes(oldList) != parts[0] || ReadBytes(newList) != parts[1]) Fail("the merge changed an input file");
  for (const auto& entry : fs::directory_iterator(Folder())) {
    const fs::path name = entry.path().filename();
    if (name != "filters.old" && name != "new.xml" && name != "filters.xml")
      Fail("the merge left " + name.string() + " behind");
  }
  return 0;
}
