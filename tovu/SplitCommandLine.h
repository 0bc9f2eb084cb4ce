#pragma once
// The Windows rule for splitting a raw command line into arguments. On POSIX the shell hands
// over argv already split; this is the rule for a platform that passes one line.

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Splits CommandLine into the program's own token (element 0, always present, possibly empty)
// followed by the arguments. Arguments are separated by runs of bytes 1 to 32; a double quote
// opens a stretch that the next one closes (quotes dropped, no escape character, an unclosed
// stretch runs to the end); a pair of quotes where an argument would begin is skipped with the
// blanks around it. The arguments end before the first one that comes out empty, as the
// argument count does. A NUL byte ends the line.
std::vector<std::string> SplitCommandLine(std::string_view CommandLine);

}  // namespace korvane
