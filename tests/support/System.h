#pragma once
// What tests ask of the system beyond the standard library, one implementation per host
// (support/posix, support/windows).

#include <string>

namespace korvane::testing {

// Sets the environment variable Name to Value, or removes it when Value is null. (On Windows the
// run time removes a variable set to the empty text.)
void SetEnvironment(const char* Name, const char* Value);

// Gives the file Name the read-only attribute, or takes it away: on POSIX every write bit of its
// mode, on Windows the attribute itself. True on success.
bool SetReadOnly(const std::string& Name, bool ReadOnly);

}  // namespace korvane::testing
