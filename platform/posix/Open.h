#pragma once
// open() for the platform layer's POSIX code: tried again when a signal interrupts it.

#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>

namespace korvane::posix {

inline int OpenNoIntr(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace korvane::posix
