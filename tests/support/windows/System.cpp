#include "support/System.h"

#include <windows.h>

#include <cstdlib>

namespace korvane::testing {

void SetEnvironment(const char* Name, const char* Value) {
  // The run time keeps its own copy of the environment, which getenv reads; _putenv_s changes
  // both.
  ::_putenv_s(Name, Value != nullptr ? Value : "");
}

bool SetReadOnly(const std::string& Name, bool ReadOnly) {
  const DWORD attributes = ::GetFileAttributesA(Name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD changed = ReadOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  return ::SetFileAttributesA(Name.c_str(), changed == 0 ? FILE_ATTRIBUTE_NORMAL : changed) != 0;
}

}  // namespace korvane::testing
