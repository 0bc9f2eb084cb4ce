// The stream side of the safe replace; opening the new file and putting it in the target's place
// are the system's (posix/SafeFile.cpp, windows/SafeFile.cpp).

#include "platform/SafeFile.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/SafeFileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

// A new file's name: "." + the target's name, cut so that the whole stays within the longest
// name file systems take + "." + kRandomLength characters of kAlphabet + kExtension.
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kExtension = ".tmp";
constexpr std::size_t kSuffixLength = 1 + kRandomLength + kExtension.size();

// The part of a target's name that its new files carry.
std::string_view KeptPartOfName(std::string_view base) {
  return base.substr(0, std::min(base.size(), kMaxNameLength - 1 - kSuffixLength));
}

bool IsRandomPart(std::string_view text) {
  return text.size() == kRandomLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// Whether Entry is a name that TemporaryNameBeside gives for a target named Base.
bool IsNewFileOf(std::string_view entry, std::string_view base) {
  const std::string_view kept = KeptPartOfName(base);
  if (entry.size() != 1 + kept.size() + kSuffixLength || entry.front() != '.') return false;
  const std::string_view suffix = entry.substr(1 + kept.size());
  return safefile_detail::SameEntryName(entry.substr(1, kept.size()), kept) && suffix.front() == '.' &&
         IsRandomPart(suffix.substr(1, kRandomLength)) && suffix.substr(1 + kRandomLength) == kExtension;
}

}  // namespace

std::string TSafeFileStream::TemporaryNameBeside(const std::string& target) {
  thread_local std::mt19937_64 random([] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
  }());
  const std::string folder = ExtractFilePath(target);
  std::string name = folder + "." + std::string(KeptPartOfName(std::string_view(target).substr(folder.size()))) + ".";
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kAlphabet[random() % (sizeof kAlphabet - 1)];
  name += kExtension;
  return name;
}

std::string ReplacedFileName(const std::string& fileName) {
  std::string target = fileName;
  return safefile_detail::ReplacedFile(target) ? target : fileName;
}

int RemoveReplacementLeftovers(const std::string& fileName) {
  std::string target = fileName;
  if (target.empty() || !safefile_detail::ReplacedFile(target)) return 0;
  // Without the target the new files may hold all that is left of it: a replace on Windows that
  // moved the target aside and died before the new file took its place leaves both beside a
  // missing name. They stay for whoever recovers the file.
  if (!FileExists(target)) return 0;
  const std::string folder = ExtractFilePath(target);
  const std::string base = target.substr(folder.size());
  std::vector<std::string> entries;
  safefile_detail::PlainFilesIn(folder, entries);
  int removed = 0;
  for (const std::string& entry : entries)
    if (IsNewFileOf(entry, base) && EraseFile(folder + entry)) ++removed;
  return removed;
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
