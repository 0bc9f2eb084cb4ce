/*
 * Implements byte streams over memory, a string and a file, plus whole-buffer transfers built on
 * their virtual Read and Write. Those may move fewer bytes than asked; ReadBuffer and WriteBuffer
 * repeat them until the count is met or a call moves nothing, which raises an exception. Each
 * stream keeps its own position, which the file stream passes to the system as an explicit offset.
 * Seek bounds it only from below, so it can lie past the end: reads from memory or a string then
 * give 0, and writes there fill the gap with zeros.
 */
#include "platform/Streams.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvane {

// A short read is continued, not an error. On EReadError the bytes already read stay in the buffer
// and the position stays moved.
void TStream::ReadBuffer(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  while (count > 0) {
    std::size_t n = Read(out, count);
    if (n == 0) throw EReadError("Stream read error");
    out += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  while (count > 0) {
    std::size_t n = Write(in, count);
    if (n == 0) throw EWriteError("Stream write error");
    in += n;
    count -= n;
  }
}

// A count of 0 or less copies the rest of source, from its position to its end. 150000 bytes go as
// 65536, 65536 and 18928; a source that ends early raises EReadError with the earlier chunks
// already written.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count <= 0) count = std::max<std::int64_t>(0, source.Size() - source.Position());
  char chunk[65536];
  std::int64_t done = 0;
  while (done < count) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count - done, sizeof chunk));
    source.ReadBuffer(chunk, want);
    WriteBuffer(chunk, want);
    done += static_cast<std::int64_t>(want);
  }
  return done;
}

namespace {

std::size_t ReadFrom(const std::string& data, std::int64_t& position, void* buffer, std::size_t count) {
  if (position < 0 || position >= static_cast<std::int64_t>(data.size())) return 0;
  std::size_t n = std::min(count, data.size() - static_cast<std::size_t>(position));
  std::memcpy(buffer, data.data() + position, n);
  position += static_cast<std::int64_t>(n);
  return n;
}

std::size_t WriteTo(std::string& data, std::int64_t& position, const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  auto at = static_cast<std::size_t>(position);
  if (at + count > data.size()) {
    // At least doubling the capacity keeps many small appends from copying the string each time.
    // The resize then fills any gap with zeros.
    if (at + count > data.capacity()) data.reserve(std::max(at + count, data.capacity() * 2));
    data.resize(at + count);
  }
  std::memcpy(data.data() + at, buffer, count);
  position += static_cast<std::int64_t>(count);
  return count;
}

}  // namespace

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  if (position_ < 0 || position_ >= static_cast<std::int64_t>(size_)) return 0;
  const std::size_t n = std::min(count, size_ - static_cast<std::size_t>(position_));
  std::memcpy(buffer, data_.get() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  const auto at = static_cast<std::size_t>(position_);
  if (at + count > size_) {
    // With size 10, capacity 16 and position 20, writing 5 bytes needs 25: the capacity doubles to
    // 32, bytes 10 to 19 are zeroed and the size becomes 25.
    if (at + count > capacity_) Reserve(std::max(at + count, capacity_ * 2));
    // A write past the end leaves zeros in the gap.
    if (at > size_) std::memset(data_.get() + size_, 0, at - size_);
    size_ = at + count;
  }
  std::memcpy(data_.get() + at, buffer, count);
  position_ += static_cast<std::int64_t>(count);
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t position) {
  position_ = std::max<std::int64_t>(0, position);
  return position_;
}

void TMemoryStream::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // The new block starts uninitialised and only the first size_ bytes are copied, so whatever
  // raises size_ must fill the bytes it adds.
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

void TMemoryStream::SetSize(std::int64_t size) {
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(0, size));
  if (wanted > size_) {
    Reserve(wanted);
    std::memset(data_.get() + size_, 0, wanted - size_);
  }
  // Shrinking keeps the block and its old bytes, so later growth has to zero them again. A
  // position past the new end is pulled back to it.
  size_ = wanted;
  position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
  data_.reset();
  size_ = 0;
  capacity_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileStream::Mode::OpenRead);
  const auto size = static_cast<std::size_t>(file.Size());
  // Reading goes to a separate block, so a read error leaves the stream's old content and position
  // untouched.
  auto data = std::make_unique_for_overwrite<char[]>(size);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t n = file.Read(data.get() + done, size - done);
    if (n == 0) break;
    done += n;
  }
  data_ = std::move(data);
  // A file that shrank meanwhile gives fewer bytes than expected: the size is what arrived, the
  // capacity what was allocated.
  size_ = done;
  capacity_ = size;
  position_ = 0;
}

std::size_t TStringStream::Read(void* buffer, std::size_t count) { return ReadFrom(data_, position_, buffer, count); }

std::size_t TStringStream::Write(const void* buffer, std::size_t count) {
  return WriteTo(data_, position_, buffer, count);
}

std::int64_t TStringStream::Seek(std::int64_t position) {
  position_ = std::max<std::int64_t>(0, position);
  return position_;
}

std::string TStringStream::TakeDataString() {
  // Without this the next write would start after a gap of zeros in the emptied string.
  position_ = 0;
  return std::exchange(data_, std::string());
}

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
  TNativeFile::Access access = TNativeFile::Access::Read;
  switch (mode) {
    case Mode::OpenRead: access = TNativeFile::Access::Read; break;
    case Mode::OpenWrite: access = TNativeFile::Access::Write; break;
    case Mode::OpenReadWrite: access = TNativeFile::Access::ReadWrite; break;
    case Mode::Create: access = TNativeFile::Access::Create; break;
  }
  if (!file_.Open(fileName, access)) {
    if (mode == Mode::Create) throw FileCreateError(fileName);
    throw FileOpenError(fileName);
  }
}

TFileStream::~TFileStream() = default;

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const std::int64_t n = file_.ReadAt(buffer, count, position_);
  if (n < 0) {
    throw EReadError(std::string("Read error on file ") + fileName_ + ": " + SystemErrorText(LastSystemError()));
  }
  position_ += n;
  return static_cast<std::size_t>(n);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  const std::int64_t n = file_.WriteAt(buffer, count, position_);
  if (n < 0) return 0;  // the caller sees a short write
  position_ += n;
  return static_cast<std::size_t>(n);
}

std::int64_t TFileStream::Seek(std::int64_t position) {
  position_ = std::max<std::int64_t>(0, position);
  return position_;
}

std::int64_t TFileStream::Size() const { return std::max<std::int64_t>(0, file_.Size()); }

// The current position becomes the file's length, so a caller seeks there first.
void TFileStream::Truncate() {
  if (!file_.Truncate(position_)) {
    throw EWriteError(std::string("Cannot set the size of file ") + fileName_ + ": " +
                      SystemErrorText(LastSystemError()));
  }
}

void TFileStream::Sync() {
  if (!file_.Sync()) {
    throw EWriteError(std::string("Cannot flush file ") + fileName_ + " to disk: " +
                      SystemErrorText(LastSystemError()));
  }
}

}  // namespace korvane
