#pragma once
/// \file
/// The failures of the storage layers.

#include "platform/Exceptions.h"
#include "platform/Export.h"

namespace korvane {

/// A failure of a storage: a value or path that does not exist where it must, a name or option
/// text the XML file cannot hold.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_STORAGE_EXPORT, EQuilException, Exception);
/// Misuse of a storage: a bad path, a root path taken twice, storages that would refer in a circle.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_STORAGE_EXPORT, EQuilAppStorageError, EQuilException);

}  // namespace korvane
