#include "xml/ReaderFrame.h"

#include <algorithm>
#include <cstring>

namespace korvane::xmlread {

TScanFrame::TScanFrame(TStream& stream, TSimpleXML* document) : stream_(stream), document_(document) {
  std::string_view all = stream.Contents();
  data_ = all.data();
  size_ = static_cast<std::int64_t>(all.size());
  if (!data_) buffer_ = std::make_unique<char[]>(ChunkSize);
  Place(stream.Position());
}

// An empty window at position: the next byte wanted fetches a fresh one from there.
void TScanFrame::Place(std::int64_t position) {
  origin_ = position;
  base_ = data_ ? data_ + std::clamp<std::int64_t>(position, 0, size_) : buffer_.get();
  cur_ = end_ = base_;
  atEnd_ = false;
}

bool TScanFrame::Fetch() {
  if (atEnd_) return false;
  std::int64_t position = Pos();
  std::size_t count;
  std::int64_t after;
  std::int64_t size;
  if (data_) {
    // The window is the next ChunkSize bytes of the content, used where they lie.
    size = size_;
    count = static_cast<std::size_t>(std::clamp<std::int64_t>(size - position, 0, ChunkSize));
    base_ = count > 0 ? data_ + position : data_ + size;
    after = position + static_cast<std::int64_t>(count);
  } else {
    count = stream_.Read(buffer_.get(), ChunkSize);
    base_ = buffer_.get();
    after = stream_.Position();
    size = document_ ? stream_.Size() : 0;
  }
  origin_ = position;
  cur_ = base_;
  end_ = base_ + count;
  atEnd_ = count == 0;
  if (document_) document_->NotifyLoadProgress(after, size);
  return count > 0;
}

bool TScanFrame::TakeWhile(CharClass cls, std::string* out) {
  for (;;) {
    if (!Ensure()) return false;
    const char* p = cur_;
    while (p != end_ && Is(*p, cls)) ++p;
    if (out) out->append(cur_, p);
    bool stopped = p != end_;
    cur_ = p;
    if (stopped) return true;
  }
}

bool TScanFrame::TakeUntil(char stop, std::string& out) {
  for (;;) {
    if (!Ensure()) return false;
    const void* hit = std::memchr(cur_, stop, static_cast<std::size_t>(end_ - cur_));
    const char* p = hit ? static_cast<const char*>(hit) : end_;
    out.append(cur_, p);
    cur_ = p;
    if (hit) return true;
  }
}

namespace {

// Appends run to text with each run of spaces made one; afterSpace carries over from one run to
// the next.
void AppendCollapsed(std::string_view run, std::string& text, bool& afterSpace) {
  const char* p = run.data();
  const char* const end = p + run.size();
  const char* copied = p;  // the bytes before p from here on are still to be appended
  while (p != end) {
    if (*p != ' ') {
      afterSpace = false;
      ++p;
    } else if (!afterSpace) {
      afterSpace = true;
      ++p;
    } else {
      // A space after a space: keep what came before, drop the rest of the run.
      text.append(copied, p);
      while (p != end && *p == ' ') ++p;
      copied = p;
    }
  }
  text.append(copied, p);
}

}  // namespace

void CollapseSpaces(std::string_view run, std::string& text) {
  text.clear();
  bool afterSpace = false;
  AppendCollapsed(run, text, afterSpace);
}

void ReadTextRun(TScanFrame& frame, std::string& text) {
  text.clear();
  bool afterSpace = false;
  while (frame.Ensure()) {
    const char* p = frame.Cur();
    const void* hit = std::memchr(p, '<', static_cast<std::size_t>(frame.End() - p));
    const char* stop = hit ? static_cast<const char*>(hit) : frame.End();
    AppendCollapsed(std::string_view(p, static_cast<std::size_t>(stop - p)), text, afterSpace);
    frame.SetCur(stop);
    if (hit) break;
  }
}

TStream& TScanFrame::HandOver(std::int64_t back) {
  stream_.Seek(Pos() - back);
  return stream_;
}

void TScanFrame::Resume() { Place(stream_.Position()); }

void TScanFrame::Finish(std::int64_t back) { stream_.Seek(Pos() - back); }

void MatchLiteral(TScanFrame& frame, std::string_view literal, std::string_view mismatch,
                  std::string_view endOfData) {
  for (char expected : literal) {
    char c;
    if (!frame.Next(c)) throw ESimpleXMLError(std::string(endOfData));
    if (c != expected) throw ESimpleXMLError(Format(mismatch, {expected, c}));
  }
}

void RaiseTooDeep() {
  throw ESimpleXMLError(Format("Invalid XML Element: elements nested deeper than %d levels", {MaxDepth}));
}

}  // namespace korvane::xmlread
