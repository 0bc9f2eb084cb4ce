#pragma once
// The failures of the storage layers.

#include "platform/Exceptions.h"
#include "platform/Export.h"

namespace korvane {

KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_STORAGE_EXPORT, EQuilException, Exception);
// Misuse of a storage: a bad path, a root path taken twice, storages that would refer in a circle.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_STORAGE_EXPORT, EQuilAppStorageError, EQuilException);

}  // namespace korvane
