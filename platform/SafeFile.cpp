// The stream side of the safe replace; opening the new file and putting it in the target's place
// are the system's (posix/SafeFile.cpp, windows/SafeFile.cpp).

#include "platform/SafeFile.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

namespace korvane {

std::string TSafeFileStream::TemporaryNameBeside(const std::string& target) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr std::size_t kMaxNameLength = 255;
  thread_local std::mt19937_64 random([] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
  }());
  const std::string folder = ExtractFilePath(target);
  std::string base = target.substr(folder.size());
  std::string suffix = ".";
  for (int i = 0; i < 8; ++i) suffix += kAlphabet[random() % (sizeof kAlphabet - 1)];
  suffix += ".tmp";
  base.resize(std::min(base.size(), kMaxNameLength - 1 - suffix.size()));
  return folder + "." + base + suffix;
}

TSafeFileStream::~TSafeFileStream() { Discard(); }

void TSafeFileStream::Discard() noexcept {
  file_.Close();
  if (!tempName_.empty()) {
    EraseFile(tempName_);
    tempName_.clear();
  }
}

void TSafeFileStream::Fail(const char* What, const std::string& Reason) {
  failed_ = true;
  Discard();
  throw EWriteError(Format(What, {fileName_, Reason}));
}

void TSafeFileStream::FailWithSystemError(const char* What) { Fail(What, SystemErrorText(LastSystemError())); }

std::size_t TSafeFileStream::Read(void* buffer, std::size_t count) {
  if (!file_.IsOpen() || tempName_.empty()) return 0;
  const std::int64_t n = file_.ReadAt(buffer, count, position_);
  if (n < 0) {
    throw EReadError(Format("Read error on file %s: %s", {fileName_, SystemErrorText(LastSystemError())}));
  }
  position_ += n;
  return static_cast<std::size_t>(n);
}

std::size_t TSafeFileStream::Write(const void* buffer, std::size_t count) {
  if (failed_ || !file_.IsOpen()) throw EWriteError(Format("Cannot write file %s: the file is closed", {fileName_}));
  const char* data = static_cast<const char*>(buffer);
  std::size_t left = count;
  while (left > 0) {
    // A device or a pipe is written in sequence, at its own position.
    const std::int64_t n = file_.WriteAt(data, left, tempName_.empty() ? -1 : position_);
    if (n < 0) FailWithSystemError("Cannot write file %s: %s");
    // A write that takes nothing more means no room is left.
    if (n == 0) Fail("Cannot write file %s: %s", "no space left on the disk");
    data += n;
    left -= static_cast<std::size_t>(n);
    position_ += n;
  }
  size_ = std::max(size_, position_);
  return count;
}

std::int64_t TSafeFileStream::Seek(std::int64_t position) {
  position = std::max<std::int64_t>(0, position);
  if (tempName_.empty() && position != position_)
    throw EStreamError(Format("Cannot move within file %s", {fileName_}));
  position_ = position;
  return position_;
}

void WriteFileAtomically(const std::string& fileName, std::string_view content) {
  TSafeFileStream file(fileName);
  file.WriteBuffer(content.data(), content.size());
  file.Commit();
}

}  // namespace korvane
