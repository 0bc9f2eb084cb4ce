#pragma once
// What the portable part of the safe replace (SafeFile.cpp) asks of the system; posix/SafeFile.cpp
// and windows/SafeFile.cpp answer. Only the platform layer's sources include this header.

#include <string>
#include <string_view>
#include <vector>

namespace korvane::safefile_detail {

// Turns Name into the file TSafeFileStream replaces for it: on POSIX the file its symbolic links
// finally name; on Windows Name itself. False for a loop of links or a link that cannot be read.
bool ReplacedFile(std::string& Name);
// The names of the plain files in Folder (the current folder when empty): no folders, links or
// devices. False when the folder cannot be read.
bool PlainFilesIn(const std::string& Folder, std::vector<std::string>& Names);
// Whether two names within one folder name the same entry: byte for byte on POSIX, without
// regard to case on Windows.
bool SameEntryName(std::string_view A, std::string_view B);

}  // namespace korvane::safefile_detail
