// Loading a document: from a stream, a text or a file, with its events and its decode hook.

#include "xml/SimpleXml.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvane {

namespace {

// A read-only stream over text the caller keeps, so that loading from a text copies nothing.
class TTextViewStream final : public TStream {
public:
  explicit TTextViewStream(std::string_view text) : text_(text) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    // Seek accepts positions past the end; returning here keeps the unsigned subtraction below
    // from wrapping around.
    if (position_ >= Size()) return 0;
    std::size_t n = std::min(count, text_.size() - static_cast<std::size_t>(position_));
    std::memcpy(buffer, text_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
  }
  std::size_t Write(const void*, std::size_t) override { return 0; }
  std::int64_t Seek(std::int64_t position) override { return position_ = std::max<std::int64_t>(0, position); }
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(text_.size()); }
  // A view without data has a null pointer; an empty literal stands in, so the result's pointer is
  // never null.
  std::string_view Contents() const override { return text_.data() ? text_ : std::string_view("", 0); }

private:
  std::string_view text_;
  std::int64_t position_ = 0;
};

// Progress is reported in 32 bits, so larger values stick at the limit: 3221225472 becomes
// 2147483647.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The old content is cleared before the decode hook runs, so it is gone even if the hook or a
// reader throws. The prolog must be read before the root because both consume the same stream in
// turn.
void TSimpleXML::ReadFromStream(TStream& Stream) {
  root_->Clear();
  prolog_->Clear();
  TStream* source = &Stream;
  TMemoryStream decoded;
  if (onDecodeStream_) {
    onDecodeStream_(*this, Stream, decoded);
    // Writing leaves the position behind the decoded text; the readers need it at the start.
    decoded.Seek(0);
    source = &decoded;
  }
  if (onLoadProgress_) {
    // With a decode hook, position and total count decoded bytes, not those of the caller's
    // stream.
    NotifyLoadProgress(source->Position(), source->Size());
    prolog_->ReadFromStream(*source, this);
    root_->ReadFromStream(*source, this);
    NotifyLoadProgress(source->Position(), source->Size());
  } else {
    // Readers given no document report nothing, so they are not even asked to.
    TSimpleXML* reporting = (onTagParsed_ || onValueParsed_) ? this : nullptr;
    prolog_->ReadFromStream(*source, reporting);
    root_->ReadFromStream(*source, reporting);
  }
}

void TSimpleXML::ReadFromString(const std::string& Text) {
  TTextViewStream stream(Text);
  ReadFromStream(stream);
}

// The file is opened before ReadFromStream clears anything, so an exception from opening it leaves
// the loaded content in place.
void TSimpleXML::ReadFromFile(const std::string& FileName) {
  TFileStream stream(FileName, TFileStream::Mode::OpenRead);
  ReadFromStream(stream);
}

void TSimpleXML::SetFileName(const std::string& Value) {
  // The name is stored first and stays even when the load throws.
  fileName_ = Value;
  ReadFromFile(Value);
}

// At most one decoder runs: a handler replaces the built-in ones, and sxoAutoEncodeValue wins over
// sxoAutoEncodeEntity. The first also decodes numeric references, so &#65; becomes A, while the
// second leaves it as written.
void TSimpleXML::DecodeValue(std::string& Value) {
  if (onDecodeValue_) {
    onDecodeValue_(*this, Value);
  } else if (options_.Contains(sxoAutoEncodeValue)) {
    DecodeXmlText(Value);
  } else if (options_.Contains(sxoAutoEncodeEntity)) {
    if (Value.find('&') != std::string::npos) Value = DecodeEntities(Value);
  }
}

void TSimpleXML::NotifyLoadProgress(std::int64_t Position, std::int64_t Total) {
  if (onLoadProgress_) onLoadProgress_(*this, Clamp32(Position), Clamp32(Total));
}

void TSimpleXML::NotifyTagParsed(std::string_view Name) {
  if (onTagParsed_) onTagParsed_(*this, std::string(Name));
}

void TSimpleXML::NotifyValueParsed(std::string_view Name, std::string_view Value) {
  if (onValueParsed_) onValueParsed_(*this, std::string(Name), std::string(Value));
}

}  // namespace korvane
