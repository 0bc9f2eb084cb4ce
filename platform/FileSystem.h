#pragma once
// File system queries of the run time: existence, the read-only attribute, folder creation, the
// well-known folders and the parts of a file name, each by the rules of the host system.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// Whether Name is an existing directory entry that is not a folder (symbolic links followed).
bool FileExists(const std::string& Name);
// Whether Name is an ordinary file (symbolic links followed): not a folder, pipe, socket or device.
bool IsRegularFile(const std::string& Name);
// Whether the file Name exists and carries the read-only attribute. On POSIX that is a mode
// without the owner's write bit: root may write such a file anyway, so this asks the mode, never
// access().
bool FileIsReadOnly(const std::string& Name);
// The size in bytes of the file Name (symbolic links followed); -1 for a folder, a name that
// does not exist, or a size the system does not tell.
std::int64_t FileSize(const std::string& Name);
// Creates the folder Dir and every missing folder above it. True when Dir is a folder afterwards.
bool ForceDirectories(const std::string& Dir);
// Removes the file Name; false when it could not be removed.
bool EraseFile(const std::string& Name);

// The well-known folders, without a trailing delimiter unless the system gives one; the empty
// text when unknown.
std::string WindowsFolder();    // Windows: the system's; POSIX: "/etc"
std::string TempFolder();       // Windows: GetTempPath; POSIX: $TMPDIR, else "/tmp"
std::string ExeFileName();      // the running program's own file
std::string AppDataFolder();    // Windows: the user's application data; POSIX: $XDG_CONFIG_HOME, else $HOME/.config

// The folder delimiter of the host ('\' on Windows, '/' on POSIX), and every character that ends
// a folder part there (Windows: '\', '/' and the drive colon; POSIX: '/').
char PathDelimiter();
std::string_view PathDelimiters();

// The folder part of a file name, up to and including its last delimiter; empty for a bare name.
std::string ExtractFilePath(std::string_view FileName);
// The file name without its folder part.
std::string ExtractFileName(std::string_view FileName);

}  // namespace korvane
