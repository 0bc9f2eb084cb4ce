#pragma once
// An XML file storage on files in a temporary folder of the test's own.

#include "xmlstorage/AppXMLStorage.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <memory>
#include <string>

namespace korvane {

class XmlFileStorage : public ::testing::Test {
protected:
  std::unique_ptr<TAppXMLFileStorage> Open(const std::string& fileName, const char* root = "Configuration") {
    auto storage = std::make_unique<TAppXMLFileStorage>();
    storage->SetRootNodeName(root);
    storage->SetLocation(flCustom);
    storage->SetFileName(fileName);
    return storage;
  }

  // Flush must raise E with message.
  template <class E>
  static void ExpectFlushRaises(TAppXMLFileStorage& storage, const std::string& message) {
    try {
      storage.Flush();
      ADD_FAILURE() << "no exception";
    } catch (const E& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }

  testing::TempFolder folder;
};

}  // namespace korvane
