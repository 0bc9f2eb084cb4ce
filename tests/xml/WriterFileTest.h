#pragma once
// A fresh folder for each WriteToFile case, and a filter list to write into it.
#include "xml/SimpleXml.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <string>

namespace korvane {

inline void FillFilterList(TSimpleXML& doc, int entries) {
  doc.SetOptions({sxoAutoIndent});
  doc.Root().SetName("Filters");
  doc.Root().Children().Add("Count", std::to_string(entries));
  for (int i = 0; i < entries; ++i) {
    auto& entry = doc.Root().Children().Add(std::to_string(i));
    entry.Children().Add("Name", "Filter " + std::to_string(i));
    entry.Children().Add("Include", "*.doc");
    entry.Children().Add("Exclude", "");
  }
}

class WriterFileTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }
  const std::string& Dir() const { return folder_.Path(); }

private:
  testing::TempFolder folder_{"writerfile"};
};

}  // namespace korvane
