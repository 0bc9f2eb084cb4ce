// The XML file storage: reading the whole file into the document and writing it back.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

#include <vector>

namespace korvane {
namespace {

// Without an encoding a value is written as it stands, and a "<" in it would end the text: the
// file could not be read again. Such a document is refused before the file is touched. (The
// value of an element with children is not written, so it does not count.)
void CheckValuesFitTheFile(TSimpleXML& document, const std::string& fileName) {
  const TSimpleXMLOptions options = document.Options();
  if (options.Contains(sxoAutoEncodeValue) || options.Contains(sxoAutoEncodeEntity) || document.OnEncodeValue())
    return;
  std::vector<TSimpleXMLElem*> pending{&document.Root()};
  while (!pending.empty()) {
    TSimpleXMLElem* element = pending.back();
    pending.pop_back();
    const int count = element->ChildCount();
    const bool written = dynamic_cast<TSimpleXMLElemText*>(element) != nullptr ||
                         (count == 0 && dynamic_cast<TSimpleXMLElemClassic*>(element) != nullptr);
    if (written && element->Value().find('<') != std::string::npos)
      throw EQuilAppStorageError(
          Format("Cannot write file %s: the value of '%s' holds a '<', which needs AutoEncodeValue or AutoEncodeEntity",
                 {fileName, element->Name()}));
    for (int i = 0; i < count; ++i) pending.push_back(element->Children().Item(i));
  }
}

}  // namespace

TAppXMLFileStorage::~TAppXMLFileStorage() { FlushOnDestroy(); }

void TAppXMLFileStorage::Reload() {
  if (InUpdate() || IsDesigning()) return;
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
  if (LoadFailed())
    throw EQuilAppStorageError(Format("Cannot write file %s: its last load failed", {fileName}));
  // The attribute may have been set since the file was loaded. The host would let this process
  // replace the file anyway; refuse as a read-only file refuses to be opened for writing.
  if (FileIsReadOnly(fileName)) throw FileOpenError(fileName);
  CheckValuesFitTheFile(XmlDocument(), fileName);
  const std::string folder = ExtractFilePath(fileName);
  // A folder that cannot be made shows as the file's create error.
  if (!folder.empty()) ForceDirectories(folder);
  XmlDocument().WriteToFile(fileName);
}

}  // namespace korvane
