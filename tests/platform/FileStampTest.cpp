// Telling that a file changed without reading it: its stamp (identity, size, time) and, where the
// stamp cannot tell, the hash of its content.
#include "platform/FileStamp.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using testing::WriteFileBytes;

class FileStampTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return folder_.File(name); }

private:
  testing::TempFolder folder_{"filestamp"};
};

std::int64_t SystemNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Both count from 1970 in nanoseconds, as the standard clock does.
TEST(FileTime, NowIsTheSystemClockInNanoseconds) {
  EXPECT_LT(std::abs(FileTimeNowNs() - SystemNowNs()), std::chrono::nanoseconds(5s).count());
}

TEST_F(FileStampTest, NoFileAndAFolderHaveNoStamp) {
  std::filesystem::create_directory(Path("dir"));
  for (const std::string& name : {Path("none"), Path("dir"), Path("none/f"), std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FileStampOf(name), TFileStamp{});
    std::uint64_t hash = 0;
    EXPECT_FALSE(HashFileContent(name, hash));
  }
}

TEST_F(FileStampTest, StampOfAFile) {
  WriteFileBytes(Path("f"), "12345");
  const TFileStamp stamp = FileStampOf(Path("f"));
  EXPECT_TRUE(stamp.Exists);
  EXPECT_EQ(stamp.Size, 5);
  EXPECT_NE(stamp.Id, 0u);
  // Written just now, in the unit and epoch of the clock (a file system keeps 2 s at worst).
  EXPECT_LT(std::abs(stamp.ModifiedNs - FileTimeNowNs()), std::chrono::nanoseconds(60s).count());
  EXPECT_EQ(FileStampOf(Path("f")), stamp);
}

// A rename-replace within the time's granularity keeps size and maybe time, but the new file is
// another one: it existed beside the old one until the rename.
TEST_F(FileStampTest, SameSizeReplaceChangesTheStamp) {
  WriteFileBytes(Path("f"), "aaaa");
  const TFileStamp before = FileStampOf(Path("f"));
  WriteFileAtomically(Path("f"), "bbbb");
  const TFileStamp after = FileStampOf(Path("f"));
  EXPECT_EQ(after.Size, before.Size);
  EXPECT_NE(after.Id, before.Id);
  EXPECT_NE(after, before);
}

TEST_F(FileStampTest, HashTellsContentApart) {
  struct Case {
    std::string a, b;
  };
  const Case differing[] = {
      {"", std::string(1, '\0')},
      {"a", std::string("a\0", 2)},
      {"ab", "ba"},
      {"12345678", "12345679"},
      {"12345678x", "12345678y"},
      {std::string(8, '\0'), std::string(16, '\0')},
      {std::string(100000, 'x'), std::string(99999, 'x') + "y"},
  };
  for (const Case& c : differing) {
    SCOPED_TRACE(c.a.substr(0, 16) + " / " + c.b.substr(0, 16));
    WriteFileBytes(Path("a"), c.a);
    WriteFileBytes(Path("b"), c.b);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    ASSERT_TRUE(HashFileContent(Path("a"), a));
    ASSERT_TRUE(HashFileContent(Path("b"), b));
    EXPECT_NE(a, b);
    // The same content hashes the same, whatever file holds it.
    WriteFileBytes(Path("copy"), c.a);
    std::uint64_t copy = 0;
    ASSERT_TRUE(HashFileContent(Path("copy"), copy));
    EXPECT_EQ(copy, a);
  }
}

}  // namespace
}  // namespace korvane
