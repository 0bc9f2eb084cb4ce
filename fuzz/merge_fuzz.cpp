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
  // Fewer parts: the previous list is absent, then the new list too.
  while (parts.size() < 3) parts.insert(parts.begin(), std::nullopt);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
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
