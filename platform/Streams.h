#pragma once
/// \file
/// Byte streams: a position in a sequence of bytes that can be read, written and sought.

#include "platform/Export.h"
#include "platform/NativeFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace korvane {

/// A position in a sequence of bytes that can be read, written and sought. The documents read
/// from and write to streams; a descendant supplies the five operations.
class KORVANE_PLATFORM_EXPORT TStream {
public:
  /// Releases what the stream holds (a file stream closes its file).
  virtual ~TStream() = default;

  /// Reads up to count bytes; returns how many were read, 0 at the end.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  /// Writes count bytes; returns how many the stream took (fewer on a full medium).
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  /// Moves to an absolute position; returns the new position.
  virtual std::int64_t Seek(std::int64_t position) = 0;
  /// The position the next read or write starts at.
  virtual std::int64_t Position() const = 0;
  /// The number of bytes in the stream.
  virtual std::int64_t Size() const = 0;

  /// The whole content when the stream keeps it in memory, else an empty view with a null data
  /// pointer. Readers scan such content in place instead of copying it, and so call none of the
  /// other operations but Position and Seek; the view is valid until the stream is next written.
  /// The library's streams show their bytes only as exactly themselves: a class derived from one
  /// is read through its own operations, unless it overrides Contents too.
  virtual std::string_view Contents() const { return {}; }

  /// Reads exactly count bytes or raises EReadError.
  void ReadBuffer(void* buffer, std::size_t count);
  /// Writes all count bytes or raises EWriteError.
  void WriteBuffer(const void* buffer, std::size_t count);
  /// Writes the bytes of text or raises EWriteError.
  void WriteText(std::string_view text) { WriteBuffer(text.data(), text.size()); }
  /// Copies count bytes from source's position (all that remains when count is 0); returns how
  /// many. Raises EReadError or EWriteError when a side falls short.
  std::int64_t CopyFrom(TStream& source, std::int64_t count = 0);
};

/// A growable block of bytes in memory, owned by the stream.
class KORVANE_PLATFORM_EXPORT TMemoryStream : public TStream {
public:
  /// An empty stream.
  TMemoryStream() = default;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }
  /// The content, never a null view for this class itself: the bytes are in memory even when
  /// there are none.
  std::string_view Contents() const override {
    if (typeid(*this) != typeid(TMemoryStream)) return {};
    return data_ ? std::string_view(data_.get(), size_) : std::string_view("", 0);
  }

  /// The bytes, valid until the stream is next written; null while it never held any.
  const char* Memory() const { return data_.get(); }
  /// Cuts or grows the content to size bytes. Bytes added by growing read as zeros.
  void SetSize(std::int64_t size);
  /// Drops the content and its memory; the position goes back to 0.
  void Clear();
  /// Replaces the content with the whole file; raises EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& fileName);

private:
  // Makes room for at least capacity bytes, keeping the content; new room is not cleared, so a
  // file read into it is written once, not zeroed first.
  void Reserve(std::size_t capacity);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::int64_t position_ = 0;
};

/// A stream over a text, which the stream owns.
class KORVANE_PLATFORM_EXPORT TStringStream : public TStream {
public:
  /// A stream over text, at position 0.
  explicit TStringStream(std::string text = {}) : data_(std::move(text)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
  std::string_view Contents() const override {
    if (typeid(*this) != typeid(TStringStream)) return {};
    return {data_.data(), data_.size()};
  }

  /// The text.
  const std::string& DataString() const { return data_; }
  /// Hands the text over to the caller; the stream is left empty, at position 0.
  std::string TakeDataString();

private:
  std::string data_;
  std::int64_t position_ = 0;
};

/// A file opened for reading, for writing, or created anew; the stream owns the open file.
class KORVANE_PLATFORM_EXPORT TFileStream : public TStream {
public:
  /// How the file is opened.
  enum class Mode { OpenRead, OpenWrite, OpenReadWrite, Create };
  /// \var TFileStream::Mode::OpenRead
  /// An existing file, for reading.
  /// \var TFileStream::Mode::OpenWrite
  /// An existing file, for writing; its content stays until written over or cut.
  /// \var TFileStream::Mode::OpenReadWrite
  /// An existing file, for both.
  /// \var TFileStream::Mode::Create
  /// A new file, or an existing one cut to length 0, for both.

  /// Opens fileName as mode says, at position 0. Raises EFOpenError "Cannot open file %s" or,
  /// for Create, EFCreateError "Cannot create file %s".
  TFileStream(const std::string& fileName, Mode mode);
  /// Closes the file.
  ~TFileStream() override;
  /// Not copyable: the stream owns its file.
  TFileStream(const TFileStream&) = delete;
  /// Not copyable: the stream owns its file.
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t position) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override;

  /// The name the file was opened under.
  const std::string& FileName() const { return fileName_; }
  /// Cuts or extends the file to the current position; raises EWriteError on failure.
  void Truncate();
  /// Forces the written bytes to the disk; raises EWriteError on failure.
  void Sync();

private:
  std::string fileName_;
  TNativeFile file_;
  std::int64_t position_ = 0;
};

}  // namespace korvane
