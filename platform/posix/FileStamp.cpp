// A file's stamp on POSIX: stat, with the time of last change to the nanosecond.

#include "platform/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

namespace korvane {

TFileStamp FileStampOf(const std::string& Name) {
  TFileStamp stamp;
  struct stat info {};
  if (Name.empty() || ::stat(Name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return stamp;
  stamp.Exists = true;
  stamp.Size = static_cast<std::int64_t>(info.st_size);
  stamp.ModifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.Device = static_cast<std::uint64_t>(info.st_dev);
  stamp.Id = static_cast<std::uint64_t>(info.st_ino);
  return stamp;
}

std::int64_t FileTimeNowNs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace korvane
