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

  testing::TempFolder folder;
};

}  // namespace korvane
