// The reader's bytes: windows over memory or a buffer, refills, progress, faults and positions;
// and what the markup at a "<" is, for the prolog and for content alike.

#include "xml/Reader.h"
#include "xml/TagNames.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace korvane::xmldetail {

TReader::TReader(TStream& stream, TSimpleXML* document)
    : stream_(stream), progress_(document != nullptr && document->OnLoadProgress() ? document : nullptr) {
  const std::string_view all = stream.Contents();
  origin_ = stream.Position();
  if (all.data() != nullptr) {
    inMemory_ = true;
    size_ = static_cast<std::int64_t>(all.size());
    base_ = all.data() + std::clamp<std::int64_t>(origin_, 0, size_);
    end_ = all.data() + all.size();
    streamDone_ = true;
  } else {
    capacity_ = 4 * ChunkSize;
    buffer_ = std::make_unique<char[]>(capacity_);
    base_ = end_ = buffer_.get();
    if (progress_ != nullptr) size_ = stream.Size();
  }
  // The first window begins when the first byte is wanted.
  p_ = lim_ = base_;
  reporting_ = progress_ != nullptr;
}

bool TReader::Refill() {
  if (streamDone_) return false;
  // Keep the construct being read; the bytes before it are done with.
  const char* keep = mark_ != nullptr && mark_ < p_ ? mark_ : p_;
  const std::size_t kept = static_cast<std::size_t>(end_ - keep);
  if (kept + ChunkSize > capacity_) {
    // A construct larger than the buffer: it grows, so that the construct stays whole.
    std::size_t capacity = capacity_;
    while (kept + ChunkSize > capacity) capacity *= 2;
    auto larger = std::make_unique<char[]>(capacity);
    std::memcpy(larger.get(), keep, kept);
    buffer_ = std::move(larger);
    capacity_ = capacity;
  } else if (keep != buffer_.get()) {
    std::memmove(buffer_.get(), keep, kept);
  }
  const std::ptrdiff_t shift = buffer_.get() - keep;
  origin_ += keep - base_;
  base_ = buffer_.get();
  p_ += shift;
  lim_ += shift;
  if (mark_ != nullptr) mark_ += shift;
  end_ = base_ + kept;
  const std::size_t room = capacity_ - kept;
  // Others may have moved the stream meanwhile (a decoding handler finds it where the reader
  // stands): read on from the end of the bytes at hand.
  stream_.Seek(Pos(end_));
  const std::size_t n = stream_.Read(buffer_.get() + kept, room);
  if (n == 0) {
    streamDone_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool TReader::More() {
  if (!reporting_) {
    if (p_ == end_ && !Refill()) {
      lim_ = p_;
      return false;
    }
    lim_ = end_;
    return true;
  }
  // A window as one fetch of ChunkSize bytes from here would read it, reported when fetched.
  while (end_ - p_ < static_cast<std::ptrdiff_t>(ChunkSize) && Refill()) {
  }
  if (p_ == end_) {
    lim_ = p_;
    if (!endReported_) {
      endReported_ = true;
      progress_->NotifyLoadProgress(Pos(), size_);
    }
    return false;
  }
  lim_ = std::min(end_, p_ + ChunkSize);
  progress_->NotifyLoadProgress(Pos(lim_), size_);
  return true;
}

void TReader::Match(std::string_view literal, std::string (*mismatch)(char, char), std::string (*endOfData)()) {
  for (char expected : literal) {
    if (!Available()) FailAt(endOfData());
    if (*p_ != expected) FailAt(mismatch(expected, *p_));
    ++p_;
  }
}

char TReader::TakeByte(std::string (*endOfData)()) {
  if (!Available()) FailAt(endOfData());
  return *p_++;
}

// Takes the bytes after "<!" or "<?" until they spell an opening or can no longer grow into one.
// They lie from mark_ on while more are fetched.
TReader::Markup TReader::ClassifyOpening() {
  // The openings of markup that is no tag, but for the declaration: "<?xml" and white space.
  struct TOpening {
    std::string_view text;
    Markup markup;
  };
  static constexpr TOpening openings[] = {
      {"<!--", Markup::Comment},
      {"<![CDATA[", Markup::CData},
      {"<!DOCTYPE", Markup::DocType},
      {"<?xml-stylesheet", Markup::Sheet},
  };
  mark_ = p_;
  p_ += 2;
  for (;;) {
    const std::string_view seen(mark_, static_cast<std::size_t>(p_ - mark_));
    bool grows = false;
    for (const TOpening& opening : openings) {
      if (seen == opening.text) {
        p_ = mark_;
        mark_ = nullptr;
        return opening.markup;
      }
      grows = grows || opening.text.starts_with(seen);
    }
    if (!grows) {
      const bool declaration = seen.size() == 6 && seen.starts_with("<?xml") && IsSpace(seen[5]);
      told_ = seen.size();
      p_ = mark_;
      mark_ = nullptr;
      if (declaration) return Markup::Declaration;
      return seen[1] == '?' ? Markup::Instruction : Markup::Unknown;
    }
    if (!Available()) {
      mark_ = nullptr;
      return Markup::Cut;
    }
    ++p_;
  }
}

namespace {

// Counts the line feeds among n bytes that lie at stream offset at: line is the number of the
// line after them, lineStart the offset where it begins.
void CountLines(const char* bytes, std::int64_t at, std::int64_t n, std::int64_t& line, std::int64_t& lineStart) {
  for (std::int64_t i = 0; i < n; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      lineStart = at + i + 1;
    }
  }
}

}  // namespace

void TReader::Fail(std::string message, std::int64_t offset) {
  // Lines and columns are counted only now: a fault is rare, reading is not.
  std::int64_t line = 1;
  std::int64_t lineStart = 0;
  if (inMemory_) {
    const std::string_view all = stream_.Contents();
    CountLines(all.data(), 0, std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(all.size())), line,
               lineStart);
  } else {
    // The stream can be read again from its start; the reader stops where the fault is.
    std::vector<char> chunk(ChunkSize);
    stream_.Seek(0);
    for (std::int64_t at = 0; at < offset;) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(offset - at, ChunkSize));
      const std::size_t n = stream_.Read(chunk.data(), want);
      if (n == 0) break;
      CountLines(chunk.data(), at, static_cast<std::int64_t>(n), line, lineStart);
      at += static_cast<std::int64_t>(n);
    }
  }
  stream_.Seek(Pos());
  throw ESimpleXMLError(std::move(message), offset, line, offset - lineStart + 1);
}

void TReader::Finish() { stream_.Seek(Pos()); }

std::size_t TagNameLength(std::string_view name) {
  return static_cast<std::size_t>(FindNameEnd(name.data(), name.data() + name.size()) - name.data());
}

// The tag begins with the prefix when there is one, and a prefix that reads back holds no ':', so
// looking at the start of that part is enough.
bool TagReadsBack(std::string_view prefix, std::string_view name, bool atTop) {
  if (name.empty() || TagNameLength(name) != name.size() || TagNameLength(prefix) != prefix.size()) return false;
  const std::string_view first = prefix.empty() ? name : prefix;
  if (atTop) return first.front() != '!' && first.front() != '?';
  return !first.starts_with("!--") && !first.starts_with("![CDATA[");
}

}  // namespace korvane::xmldetail
