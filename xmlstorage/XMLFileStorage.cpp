// The XML file storage: reading the whole file into the document and writing it back.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

namespace korvane {

TAppXMLFileStorage::~TAppXMLFileStorage() { FlushOnDestroy(); }

void TAppXMLFileStorage::Reload() {
  if (InUpdate() || IsDesigning()) return;
  TCustomAppXMLStorage::Reload();
  const std::string fileName = ResolvedFileName();
  if (FileExists(fileName)) {
    // A failure part-way leaves part of the file in the document; until a load succeeds it is
    // not written back.
    SetLoadFailed(true);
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
  const std::string folder = ExtractFilePath(fileName);
  // A folder that cannot be made shows as the file's create error.
  if (!folder.empty()) ForceDirectories(folder);
  XmlDocument().WriteToFile(fileName);
}

}  // namespace korvane
