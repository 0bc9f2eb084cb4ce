/*
 * Changes the process environment and a file's write permission through the POSIX calls.
 */
#include "support/System.h"

#include <cstdlib>
#include <sys/stat.h>

namespace korvane::testing {

void SetEnvironment(const char* Name, const char* Value) {
  if (Value != nullptr)
    ::setenv(Name, Value, 1);
  else
    ::unsetenv(Name);
}

bool SetReadOnly(const std::string& Name, bool ReadOnly) {
  struct stat info {};
  if (::stat(Name.c_str(), &info) != 0) return false;
  // Read-only clears all three write bits, 0644 to 0444; undoing it sets the owner's bit only.
  const mode_t mode = ReadOnly ? (info.st_mode & ~mode_t{0222}) : (info.st_mode | S_IWUSR);
  return ::chmod(Name.c_str(), mode & 07777) == 0;
}

}  // namespace korvane::testing
