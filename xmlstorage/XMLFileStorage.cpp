// The XML file storage: reading the whole file into the document and writing it back.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

#include <cstdint>

namespace korvane {
namespace {

// Every level of nesting indents the lines below it once more, so indentation grows with the
// square of the depth: a chain of a million elements, a few megabytes in memory, would be written
// as terabytes of blanks. A document is not written when its indentation alone would pass this.
constexpr std::int64_t kMaxIndentationBytes = std::int64_t{256} << 20;

// A document the file could not give back is refused before the file is touched: without an
// encoding a value is written as it stands, so a "<" in it would end the text, and an attribute
// value with both quote characters can be enclosed in neither (prolog entries are never encoded);
// or its indentation passes kMaxIndentationBytes; or an element's tag would read back as another
// name or as other markup (a root loaded from a start tag the file cut short keeps its former name
// with the prefix read, as in "!:Filters").
void CheckDocumentFitsTheFile(const TSimpleXML& document, const std::string& fileName) {
  const TSimpleXMLWriteFault fault = document.FindWriteFault(kMaxIndentationBytes);
  switch (fault.Kind) {
    case TSimpleXMLWriteFault::wfNone:
      return;
    case TSimpleXMLWriteFault::wfQuotesInAttribute:
      if (fault.InProlog)
        throw EQuilAppStorageError(Format("Cannot write file %s: the attribute '%s' of the prolog holds both quote characters",
                                          {fileName, fault.AttributeName}));
      throw EQuilAppStorageError(Format(
          "Cannot write file %s: the attribute '%s' of '%s' holds both quote characters, which needs AutoEncodeValue or "
          "AutoEncodeEntity",
          {fileName, fault.AttributeName, fault.ElementName}));
    case TSimpleXMLWriteFault::wfMarkupInValue:
      throw EQuilAppStorageError(Format(
          "Cannot write file %s: the value of '%s' holds a '<', which needs AutoEncodeValue or AutoEncodeEntity",
          {fileName, fault.ElementName}));
    case TSimpleXMLWriteFault::wfUnreadableName:
      throw EQuilAppStorageError(Format("Cannot write file %s: the element name '%s' would not read back from it",
                                        {fileName, fault.ElementName}));
    case TSimpleXMLWriteFault::wfIndentation:
      throw EQuilAppStorageError(
          Format("Cannot write file %s: its elements nest too deep for AutoIndent, the indentation alone would "
                 "take more than %d bytes",
                 {fileName, static_cast<long long>(kMaxIndentationBytes)}));
  }
}

}  // namespace

TAppXMLFileStorage::~TAppXMLFileStorage() { FlushOnDestroy(); }

void TAppXMLFileStorage::Reload() {
  // A shared file's commit merges on what the file holds now, update bracket or not.
  if ((InUpdate() && !ReloadingToMerge()) || IsDesigning()) return;
  TCustomAppXMLStorage::Reload();
  const std::string fileName = ResolvedFileName();
  if (FileExists(fileName)) {
    // A failure part-way leaves part of the file in the document; until a load succeeds it is
    // not written back.
    SetLoadFailed(true);
    // A pipe would block the read until some other process writes to it; like a socket or a
    // device it holds no document to load.
    if (!IsRegularFile(fileName)) throw FileOpenError(fileName);
    XmlDocument().ReadFromFile(fileName);
    DecodeLoadedNames();
    SetLoadFailed(false);
  } else {
    // No file: an empty root, with its name and the prolog as they were.
    XmlDocument().Root().Clear();
    SetLoadFailed(false);
  }
}

void TAppXMLFileStorage::Flush() {
  const std::string fileName = ResolvedFileName();
  if (fileName.empty() || ReadOnly() || IsDesigning()) return;
  if (SharedFile())
    CommitShared(fileName, [&] { WriteDocument(fileName); });
  else
    WriteDocument(fileName);
}

void TAppXMLFileStorage::WriteDocument(const std::string& fileName) {
  if (LoadFailed())
    throw EQuilAppStorageError(Format("Cannot write file %s: its last load failed", {fileName}));
  // The attribute may have been set since the file was loaded. The host would let this process
  // replace the file anyway; refuse as a read-only file refuses to be opened for writing.
  if (FileIsReadOnly(fileName)) throw FileOpenError(fileName);
  CheckDocumentFitsTheFile(XmlDocument(), fileName);
  const std::string folder = ExtractFilePath(fileName);
  // A folder that cannot be made shows as the file's create error.
  if (!folder.empty()) ForceDirectories(folder);
  XmlDocument().WriteToFile(fileName);
}

}  // namespace korvane
