#pragma once
// What tells that a file changed without reading it: its identity, size and time of last change,
// and, where those cannot tell (a same-size change within the file system's time granularity), a
// hash of its content.

#include "platform/Export.h"

#include <cstdint>
#include <string>

namespace korvane {

struct TFileStamp {
  bool Exists = false;          // false: no file (or a folder) by that name; the rest is 0
  std::int64_t Size = 0;        // bytes
  std::int64_t ModifiedNs = 0;  // time of the last change of content, in ns since 1970 (UTC) everywhere
  std::uint64_t Device = 0;     // the file system (POSIX st_dev; Windows the volume serial number)
  std::uint64_t Id = 0;         // the file on it (POSIX st_ino; Windows the file index)

  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file Name, symbolic links followed. On Windows the file is opened sharing
// read, write and delete, and closed at once.
KORVANE_PLATFORM_EXPORT TFileStamp FileStampOf(const std::string& Name);
// The system's clock in the unit and epoch of TFileStamp::ModifiedNs. File systems stamp times in
// coarser steps (a timer tick, 100 ns, 2 s on FAT): a time within such a step of now tells nothing.
KORVANE_PLATFORM_EXPORT std::int64_t FileTimeNowNs();
// A 64-bit hash of the whole content of the file Name; false when it cannot be read. Not a
// cryptographic hash: it tells a changed file from the same one.
KORVANE_PLATFORM_EXPORT bool HashFileContent(const std::string& Name, std::uint64_t& Hash);

}  // namespace korvane
