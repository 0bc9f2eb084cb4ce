/*
 * Builds the exceptions for bad list positions and for files that cannot be opened or created,
 * returning them for the caller to throw.
 */
#include "platform/Exceptions.h"

#include "platform/Format.h"

namespace korvane {

EListError ListIndexError(long long index) {
  return EListError(Format("List index out of bounds (%d)", {index}));
}

EFOpenError FileOpenError(const std::string& name) {
  return EFOpenError(Format("Cannot open file %s", {name}));
}

EFCreateError FileCreateError(const std::string& name) {
  return EFCreateError(Format("Cannot create file %s", {name}));
}

}  // namespace korvane
