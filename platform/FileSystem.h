#pragma once
// File system queries of the run time: existence, the read-only attribute, folder creation, the
// well-known folders and the parts of a file name, each by the rules of the host system.

#include "platform/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// Whether Name is an existing directory entry that is not a folder (symbolic links followed).
KORVANE_PLATFORM_EXPORT bool FileExists(const std::string& Name);
// Whether Name is an ordinary file (symbolic links followed): not a folder, pipe, socket or device.
KORVANE_PLATFORM_EXPORT bool IsRegularFile(const std::string& Name);
// Whether the file Name exists and carries the read-only attribute. On POSIX that is a mode
// without the owner's write bit: root may write such a file anyway, so this asks the mode, never
// access().
KORVANE_PLATFORM_EXPORT bool FileIsReadOnly(const std::string& Name);
// The size in bytes of the file Name (symbolic links followed); -1 for a folder, a name that
// does not exist, or a size the system does not tell.
KORVANE_PLATFORM_EXPORT std::int64_t FileSize(const std::string& Name);
// Creates the folder Dir and every missing folder above it. True when Dir is a folder afterwards.
KORVANE_PLATFORM_EXPORT bool ForceDirectories(const std::string& Dir);
// Removes the file Name; false when it could not be removed.
KORVANE_PLATFORM_EXPORT bool EraseFile(const std::string& Name);

// The well-known folders, without a trailing delimiter unless the system gives one; the empty
// text when unknown.
KORVANE_PLATFORM_EXPORT std::string WindowsFolder();    // Windows: the system's; POSIX: "/etc"
KORVANE_PLATFORM_EXPORT std::string TempFolder();       // Windows: GetTempPath; POSIX: $TMPDIR, else "/tmp"
KORVANE_PLATFORM_EXPORT std::string ExeFileName();      // the running program's own file
KORVANE_PLATFORM_EXPORT std::string AppDataFolder();    // Windows: the user's application data; POSIX: $XDG_CONFIG_HOME, else $HOME/.config

// The folder delimiter of the host ('\' on Windows, '/' on POSIX), and every character that ends
// a folder part there (Windows: '\', '/' and the drive colon; POSIX: '/').
KORVANE_PLATFORM_EXPORT char PathDelimiter();
KORVANE_PLATFORM_EXPORT std::string_view PathDelimiters();

// The folder part of a file name, up to and including its last delimiter; empty for a bare name.
KORVANE_PLATFORM_EXPORT std::string ExtractFilePath(std::string_view FileName);
// The file name without its folder part.
KORVANE_PLATFORM_EXPORT std::string ExtractFileName(std::string_view FileName);

}  // namespace korvane
