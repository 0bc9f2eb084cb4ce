/*
 * Moves ownership of a system handle between objects, closing the handle the receiver held before
 * taking another.
 */
#include "platform/NativeFile.h"

#include <utility>

namespace korvane {

TNativeFile& TNativeFile::operator=(TNativeFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

void TNativeFile::Adopt(std::intptr_t Handle) {
  Close();
  handle_ = Handle;
}

}  // namespace korvane
