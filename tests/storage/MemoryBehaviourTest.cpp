// The shared storage behaviour, run on the in-memory backend.

#include "storage/MemoryStorage.h"
#include "storage/StorageBehaviour.h"

namespace korvane::testing {

INSTANTIATE_TEST_SUITE_P(Memory, StorageBehaviour,
                         ::testing::Values(StorageBackend{"Memory", [] { return std::make_unique<TMemoryStorage>(); }}),
                         StorageBackendName);

}  // namespace korvane::testing
