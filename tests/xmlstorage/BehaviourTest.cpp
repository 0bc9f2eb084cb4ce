// The shared storage behaviour, run on the XML storage: once in memory only, once on a file that
// is written after every change and read again before every access.

#include "storage/StorageBehaviour.h"
#include "support/TempFolder.h"
#include "xmlstorage/AppXMLStorage.h"

#include <atomic>

namespace korvane::testing {
namespace {

// One folder for the whole program: the suite's storages outlive no test, their files may.
TempFolder& SuiteFolder() {
  static TempFolder folder;
  return folder;
}

std::unique_ptr<TCustomAppStorage> NewInMemory() { return std::make_unique<TAppXMLFileStorage>(); }

std::unique_ptr<TCustomAppStorage> NewOnFile() {
  static std::atomic<int> counter{0};
  auto storage = std::make_unique<TAppXMLFileStorage>();
  storage->SetLocation(flCustom);
  storage->SetAutoFlush(true);
  storage->SetAutoReload(true);
  storage->SetFileName(SuiteFolder().File("behaviour" + std::to_string(++counter)));
  return storage;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Xml, StorageBehaviour,
                         ::testing::Values(StorageBackend{"InMemory", &NewInMemory},
                                           StorageBackend{"OnFile", &NewOnFile}),
                         StorageBackendName);

}  // namespace korvane::testing
