#pragma once
// The filter lists the end-to-end cases are made of, and the fixture that runs a table of them:
// shared by the portable cases and those of one system (tool/posix, tool/windows).

#include "tool/ToolRunner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace korvane::tooltest {

inline const std::string kBanner = "\r\nKorvane Filters Manager\r\nCopyright (C) Korvane. All rights reserved.\r\n";
inline const std::string kHelp = kBanner +
                                 "tovu.exe -compact <xmlfile> <newfile>: Update filters list.\n\r"
                                 "tovu.exe -?: Show help\n\r\r\n";
inline const std::string kRejection = kBanner + "Invalid Command Line Argument\r\n";
inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

struct Entry {
  std::string name, include, exclude;
};

inline std::string Value(const std::string& indent, const std::string& tag, const std::string& value) {
  return indent + (value.empty() ? "<" + tag + "/>" : "<" + tag + ">" + value + "</" + tag + ">") + "\r\n";
}

inline std::string EntryLines(std::size_t index, const Entry& e, const std::string& indent = "  ") {
  const std::string tag = std::to_string(index);
  return indent + "<" + tag + ">\r\n" + Value(indent + "  ", "Name", e.name) +
         Value(indent + "  ", "Include", e.include) + Value(indent + "  ", "Exclude", e.exclude) + indent + "</" +
         tag + ">\r\n";
}

// A filter list in the layout the tool writes: declaration, Count first, entries numbered on.
inline std::string FilterList(const std::vector<Entry>& entries, std::optional<std::string> count = std::nullopt,
                              bool declaration = true) {
  std::string text = declaration ? kDeclaration + "\r\n" : "";
  text += "<Filters>\r\n";
  text += Value("  ", "Count", count ? *count : std::to_string(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) text += EntryLines(i, entries[i]);
  return text + "</Filters>\r\n";
}

// The merged list as it comes out of a document that had no Count: the entries are created
// first, Count last; Indent is the indentation of the Filters element.
inline std::string CreatedList(const std::vector<Entry>& entries, const std::string& indent = "") {
  std::string text = indent + "<Filters>\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) text += EntryLines(i, entries[i], indent + "  ");
  text += Value(indent + "  ", "Count", std::to_string(entries.size()));
  return text + indent + "</Filters>\r\n";
}

// The exception report as the tool writes it on this host; "{addr}" stands for the address.
inline std::string Report(const std::string& className, const std::string& message) {
  return "Exception " + className + " in module " + ModuleName() + " at {addr}.\r\n" + message + ".\r\n\r\n";
}

inline const std::vector<Entry> kDocs = {{"Documents", "*.doc;*.txt", ""}};
inline const std::vector<Entry> kNewDocsPictures = {{"Documents", "*.doc", "~*.doc"}, {"Pictures", "*.jpg;*.png", ""}};
inline const std::vector<Entry> kDocsPictures = {{"Documents", "*.doc;*.txt", ""}, {"Pictures", "*.jpg;*.png", ""}};

struct ToolCase {
  const char* name;
  std::vector<std::string> words;  // after the program's name; the folder is the working folder
  Files before;
  std::string output;              // "{addr}" stands for the report's address
  int exitCode;
  std::optional<Files> after;      // every entry of the folder afterwards; nullopt: as before
};

inline void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// A table of cases, each run in a fresh folder of its own; Case has a name.
template <class Case>
class ToolFolderTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override { ASSERT_FALSE(ToolBinary().empty()) << "TOVU_BINARY is not set"; }

  korvane::testing::TempFolder folder_{std::string("tovu-tool-") + this->GetParam().name};
};

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// The portable cases; the test is in ToolTest.cpp, the tables are instantiated there and in the
// files of each system.
using ToolTest = ToolFolderTest<ToolCase>;

}  // namespace korvane::tooltest
