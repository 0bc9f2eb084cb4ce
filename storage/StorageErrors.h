#pragma once
// The failures of the storage layers.

#include "platform/Exceptions.h"

namespace korvane {

KORVANE_DECLARE_EXCEPTION(EQuilException, Exception);
// Misuse of a storage: a bad path, a root path taken twice, storages that would refer in a circle.
KORVANE_DECLARE_EXCEPTION(EQuilAppStorageError, EQuilException);

}  // namespace korvane
