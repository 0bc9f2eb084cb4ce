// The safe replace on Windows: the target's attributes and creation time kept, read-only targets
// refused, devices written in place, and targets that another process holds open: a brief hold
// (a virus scanner, an indexer) is waited out, a lasting one fails without touching the target.
#include "platform/Exceptions.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "../SafeFileTest.h"
#include "support/windows/HeldFile.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

using testing::FolderEntries;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

FILETIME CreationTime(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(::GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) << name;
  return data.ftCreationTime;
}

TEST_F(SafeFileTest, KeepsTheAttributesAndTheCreationTime) {
  WriteFileBytes(Path("f"), std::string(10000, 'o'));
  HANDLE file = ::CreateFileA(Path("f").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME created{};
  created.dwHighDateTime = 0x01C00000;  // a day in 1999
  ASSERT_TRUE(::SetFileTime(file, &created, nullptr, nullptr));
  ::CloseHandle(file);
  ASSERT_TRUE(::SetFileAttributesA(Path("f").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  // Some file systems (those Wine maps its drives to among them) keep no creation time.
  const bool keepsCreationTime = CreationTime(Path("f")).dwHighDateTime == created.dwHighDateTime;

  WriteFileAtomically(Path("f"), "short");
  EXPECT_EQ(ReadFileBytes(Path("f")), "short");
  EXPECT_NE(::GetFileAttributesA(Path("f").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
  if (!keepsCreationTime) GTEST_SKIP() << "this file system keeps no creation time; attributes checked only";
  const FILETIME after = CreationTime(Path("f"));
  EXPECT_EQ(after.dwHighDateTime, created.dwHighDateTime);
  EXPECT_EQ(after.dwLowDateTime, created.dwLowDateTime);
}

TEST_F(SafeFileTest, ReadOnlyTargetRaisesTheOpenError) {
  WriteFileBytes(Path("f"), "old");
  ASSERT_TRUE(testing::SetReadOnly(Path("f"), true));
  try {
    TSafeFileStream file(Path("f"));
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + Path("f"));
  }
  EXPECT_EQ(ReadFileBytes(Path("f")), "old");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, NamesWithForwardSlashesAndLongNames) {
  ASSERT_TRUE(::CreateDirectoryA(Path("sub").c_str(), nullptr));
  std::string forward = Path("sub") + "/f.xml";
  WriteFileAtomically(forward, "x");
  EXPECT_EQ(ReadFileBytes(Path("sub\\f.xml")), "x");
  // The new file's name beside a long target is cut to fit.
  const std::string name = std::string(240 - Dir().size(), 'n');
  WriteFileBytes(Path(name), "old");
  WriteFileAtomically(Path(name), "new");
  EXPECT_EQ(ReadFileBytes(Path(name)), "new");
  EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{name, "sub"}));
}

TEST(SafeFile, DeviceIsWrittenInPlace) {
  WriteFileAtomically("NUL", "discarded");
  TSafeFileStream device("nul");
  device.WriteText("more");
  EXPECT_THROW(device.Seek(0), EStreamError);
  device.Commit();
}

// Even a reader that shares everything keeps the name in use: the move waits until it lets go.
TEST_F(SafeFileTest, BriefHoldWithFullSharingIsWaitedOut) {
  WriteFileBytes(Path("f"), "old");
  testing::THeldFile reader(Path("f"), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(reader.IsHeld());
  std::thread release = testing::ReleaseLater(reader, std::chrono::milliseconds(300));
  WriteFileAtomically(Path("f"), "new");
  release.join();
  EXPECT_EQ(ReadFileBytes(Path("f")), "new");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

// A reader that shares everything for longer than the wait: the held file moves aside, the new
// one takes the name, and the reader goes on reading the old content until it lets go.
TEST_F(SafeFileTest, LastingHoldWithFullSharingIsMovedAside) {
  WriteFileBytes(Path("f"), "old");
  testing::THeldFile reader(Path("f"), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(reader.IsHeld());
  WriteFileAtomically(Path("f"), "new");
  EXPECT_EQ(ReadFileBytes(Path("f")), "new");
  reader.Release();
  EXPECT_EQ(ReadFileBytes(Path("f")), "new");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, BriefHoldWhileOpeningIsWaitedOut) {
  WriteFileBytes(Path("f"), "old");
  testing::THeldFile scanner(Path("f"), FILE_SHARE_READ);
  ASSERT_TRUE(scanner.IsHeld());
  std::thread release = testing::ReleaseLater(scanner, std::chrono::milliseconds(300));
  WriteFileAtomically(Path("f"), "new");
  release.join();
  EXPECT_EQ(ReadFileBytes(Path("f")), "new");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, BriefHoldWhileReplacingIsWaitedOut) {
  WriteFileBytes(Path("f"), "old");
  TSafeFileStream file(Path("f"));
  file.WriteText("new");
  testing::THeldFile scanner(Path("f"), FILE_SHARE_READ);
  ASSERT_TRUE(scanner.IsHeld());
  std::thread release = testing::ReleaseLater(scanner, std::chrono::milliseconds(300));
  file.Commit();
  release.join();
  EXPECT_EQ(ReadFileBytes(Path("f")), "new");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

TEST_F(SafeFileTest, LastingHoldFailsAndKeepsTheTarget) {
  WriteFileBytes(Path("f"), "old");
  {
    testing::THeldFile scanner(Path("f"), FILE_SHARE_READ);
    ASSERT_TRUE(scanner.IsHeld());
    try {
      TSafeFileStream file(Path("f"));
      FAIL() << "no error";
    } catch (const EFOpenError& error) {
      EXPECT_EQ(error.Message(), "Cannot open file " + Path("f"));
    }
  }
  {
    TSafeFileStream file(Path("f"));
    file.WriteText("new");
    testing::THeldFile locker(Path("f"), 0);
    ASSERT_TRUE(locker.IsHeld());
    try {
      file.Commit();
      FAIL() << "no error";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Message().rfind("Cannot replace file " + Path("f") + ": ", 0), 0u) << error.Message();
    }
  }
  EXPECT_EQ(ReadFileBytes(Path("f")), "old");
  EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace korvane
