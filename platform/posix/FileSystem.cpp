// The file system on POSIX.

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

// Follows symbolic links, so a link to a folder counts as one.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An unset variable and an empty one give the same result, so callers test only for empty.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

// Devices and pipes count as files here, and a link whose target is gone does not exist.
bool FileExists(const std::string& Name) {
  struct stat info {};
  return !Name.empty() && ::stat(Name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& Name) {
  struct stat info {};
  return !Name.empty() && ::stat(Name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Tests the owner's write bit alone, not whether this process may write; a missing file gives
// false.
bool FileIsReadOnly(const std::string& Name) {
  struct stat info {};
  return !Name.empty() && ::stat(Name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

std::int64_t FileSize(const std::string& Name) {
  struct stat info {};
  if (Name.empty() || ::stat(Name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool ForceDirectories(const std::string& Dir) {
  if (Dir.empty()) return false;
  std::string path = Dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (IsFolder(path)) return true;
  // Every prefix that ends before a '/', from the top down; existing ones are passed over.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    // For "/a//b" the prefixes are "/a", "/a/" and "/a//b"; the second ends in a slash and is
    // skipped.
    const std::string part = path.substr(0, slash);
    // EEXIST is no failure, since the folder may be there already or another process may have just
    // made it.
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    // Must come before the loop's step: npos + 1 wraps to 0 and the search would start over.
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir gives for a plain file of that name, so the result is checked once
  // more.
  return IsFolder(path);
}

bool EraseFile(const std::string& Name) { return ::unlink(Name.c_str()) == 0; }

std::string WindowsFolder() { return "/etc"; }

std::string TempFolder() {
  std::string folder = Environment("TMPDIR");
  return folder.empty() ? std::string("/tmp") : folder;
}

std::string ExeFileName() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink cuts a long path silently and adds no terminator. A result that fills the buffer
    // may be cut, so only a shorter one is accepted; otherwise the buffer doubles, 256 to 512 and
    // on.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::string AppDataFolder() {
  std::string folder = Environment("XDG_CONFIG_HOME");
  if (!folder.empty()) return folder;
  const std::string home = Environment("HOME");
  return home.empty() ? std::string() : home + "/.config";
}

char PathDelimiter() { return '/'; }

std::string_view PathDelimiters() { return "/"; }

}  // namespace korvane
