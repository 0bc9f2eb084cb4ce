// Writing the whole document: to a stream, a string or a file, with progress and the stream hook.
#include "platform/SafeFile.h"
#include "xml/TreeWriter.h"

#include <algorithm>
#include <limits>

namespace korvane {

void TSimpleXML::WriteToStream(TStream& Stream) {
  // With the stream hook the text goes to a memory stream first, and only the handler decides
  // what reaches Stream.
  std::unique_ptr<TMemoryStream> encoded;
  if (onEncodeStream_) encoded = std::make_unique<TMemoryStream>();
  TStream& target = encoded ? static_cast<TStream&>(*encoded) : Stream;

  xmlwriter::Output out(target);
  try {
    if (onSaveProgress_) {
      // The declaration a write adds to an empty prolog is counted too.
      prolog_->FindDeclaration();
      std::int64_t total = root_->CountElements() + prolog_->Count();
      saveTotal_ = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
      savePosition_ = 0;
      onSaveProgress_(*this, 0, saveTotal_);
      xmlwriter::TreeWriter writer(out, this);
      writer.WriteProlog(*prolog_);
      writer.WriteElement(*root_, xmlwriter::KindOf(*root_), "");
      out.Flush();
      if (onSaveProgress_) onSaveProgress_(*this, saveTotal_, saveTotal_);
    } else {
      xmlwriter::TreeWriter writer(out, nullptr);
      writer.WriteProlog(*prolog_);
      writer.WriteElement(*root_, xmlwriter::KindOf(*root_), "");
      out.Flush();
    }
  } catch (...) {
    if (!encoded) out.FlushAfterError();
    throw;
  }

  if (encoded) {
    encoded->Seek(0);
    onEncodeStream_(*this, *encoded, Stream);
  }
}

std::string TSimpleXML::WriteToString() {
  TStringStream stream;
  WriteToStream(stream);
  return stream.TakeDataString();
}

void TSimpleXML::WriteToFile(const std::string& FileName) {
  // The text goes to a new file that takes the old one's place only when it is complete and on
  // the disk: a failure at any point leaves the old file as it was.
  TSafeFileStream file(FileName);
  WriteToStream(file);
  file.Commit();
}

void TSimpleXML::NotifySaveProgress() {
  if (!onSaveProgress_) return;
  ++savePosition_;
  onSaveProgress_(*this, savePosition_, saveTotal_);
}

}  // namespace korvane
