#pragma once
// File system queries of the run time: existence, the read-only attribute, folder creation and
// the well-known folders.

#include <string>

namespace korvane {

// Whether Name is an existing directory entry that is not a folder (symbolic links followed).
bool FileExists(const std::string& Name);
// Whether Name is an ordinary file (symbolic links followed): not a folder, pipe, socket or device.
bool IsRegularFile(const std::string& Name);
// Whether the file Name exists and carries the read-only attribute: a mode without the owner's
// write bit. Root may write such a file anyway, so this asks the mode, never access().
bool FileIsReadOnly(const std::string& Name);
// Creates the folder Dir and every missing folder above it. True when Dir is a folder afterwards.
bool ForceDirectories(const std::string& Dir);

// The well-known folders, without a trailing '/' unless said; the empty text when unknown.
std::string WindowsFolder();    // "/etc"
std::string TempFolder();       // $TMPDIR, else "/tmp"
std::string ExeFileName();      // the running program's own file (/proc/self/exe)
std::string AppDataFolder();    // $XDG_CONFIG_HOME, else $HOME/.config

// The folder part of a file name, up to and including its last '/'; empty for a bare name.
std::string ExtractFilePath(const std::string& FileName);

}  // namespace korvane
