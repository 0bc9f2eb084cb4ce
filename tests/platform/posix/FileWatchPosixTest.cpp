// The watch on Linux where inotify itself speaks: events lost to a full queue, and the watched
// folder going away.
#include "platform/FileWatch.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace korvane {
namespace {

using namespace std::chrono_literals;

// Lost events may have been about the file: the caller must look again.
TEST(FileWatchPosix, LostEventsWakeTheWait) {
  int queued = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
  if (queued <= 0 || queued > 100000) GTEST_SKIP() << "an inotify queue of " << queued << " events";
  testing::TempFolder folder("filewatch");
  testing::WriteFileBytes(folder.File("f.xml"), "content");
  TFileWatch watch(folder.File("f.xml"));
  ASSERT_TRUE(watch.Armed());
  // Each new file raises two events (created, closed after writing): enough to fill the queue.
  for (int i = 0; i < queued / 2 + 64; ++i) {
    const int fd = ::open(folder.File("other" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  EXPECT_TRUE(watch.Wait(0ms));
}

TEST(FileWatchPosix, FolderRemovedWakesTheWaitAndEndsTheWatch) {
  testing::TempFolder folder("filewatch");
  const std::string sub = folder.File("sub");
  std::filesystem::create_directory(sub);
  TFileWatch watch(sub + "/f.xml");
  ASSERT_TRUE(watch.Armed());
  std::filesystem::remove(sub);
  EXPECT_TRUE(watch.Wait(10s));
  EXPECT_FALSE(watch.Armed());
}

}  // namespace
}  // namespace korvane
