// The XML file storage: reading the whole file into the document and writing it back.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

#include <vector>

namespace korvane {
namespace {

bool HoldsBothQuotes(std::string_view value) {
  return value.find('"') != std::string_view::npos && value.find('\'') != std::string_view::npos;
}

[[noreturn]] void RefuseAttribute(const std::string& fileName, const TSimpleXMLProp& attribute,
                                  std::string_view owner) {
  throw EQuilAppStorageError(Format(
      "Cannot write file %s: the attribute '%s' of '%s' holds both quote characters, which needs AutoEncodeValue or "
      "AutoEncodeEntity",
      {fileName, attribute.Name(), owner}));
}

void CheckAttributes(const TSimpleXMLElem& element, const std::string& fileName, std::string_view owner) {
  if (const TSimpleXMLProps* props = element.PropsIfAny()) {
    for (int i = 0, count = props->Count(); i < count; ++i)
      if (HoldsBothQuotes(props->Item(i)->Value())) RefuseAttribute(fileName, *props->Item(i), owner);
  }
}

// Prolog entries are never encoded: a declaration or stylesheet text with both quote characters
// cannot be written back whatever the options.
void CheckPrologFitsTheFile(TSimpleXML& document, const std::string& fileName) {
  auto refuse = [&](std::string_view attribute) {
    throw EQuilAppStorageError(Format("Cannot write file %s: the attribute '%s' of the prolog holds both quote characters",
                                      {fileName, attribute}));
  };
  TSimpleXMLElemsProlog& prolog = document.Prolog();
  for (int i = 0, count = prolog.Count(); i < count; ++i) {
    const TSimpleXMLElem& entry = *prolog.Item(i);
    if (const auto* header = dynamic_cast<const TSimpleXMLElemHeader*>(&entry)) {
      if (HoldsBothQuotes(header->Version())) refuse("version");
      if (HoldsBothQuotes(header->Encoding())) refuse("encoding");
    } else if (const TSimpleXMLProps* props = entry.PropsIfAny()) {
      for (int j = 0, n = props->Count(); j < n; ++j)
        if (HoldsBothQuotes(props->Item(j)->Value())) refuse(props->Item(j)->Name());
    }
  }
}

// Without an encoding a value is written as it stands: a "<" in it would end the text, and an
// attribute value with both quote characters can be enclosed in neither. The file could not be
// read again, so such a document is refused before the file is touched. (The value of an element
// with children is not written, so it does not count.)
void CheckValuesFitTheFile(TSimpleXML& document, const std::string& fileName) {
  const TSimpleXMLOptions options = document.Options();
  if (options.Contains(sxoAutoEncodeValue) || options.Contains(sxoAutoEncodeEntity) || document.OnEncodeValue())
    return;
  std::vector<TSimpleXMLElem*> pending{&document.Root()};
  while (!pending.empty()) {
    TSimpleXMLElem* element = pending.back();
    pending.pop_back();
    const int count = element->ChildCount();
    const bool classic = dynamic_cast<TSimpleXMLElemClassic*>(element) != nullptr;
    const bool written = dynamic_cast<TSimpleXMLElemText*>(element) != nullptr || (count == 0 && classic);
    if (written && element->Value().find('<') != std::string::npos)
      throw EQuilAppStorageError(
          Format("Cannot write file %s: the value of '%s' holds a '<', which needs AutoEncodeValue or AutoEncodeEntity",
                 {fileName, element->Name()}));
    if (classic && !element->Name().empty()) CheckAttributes(*element, fileName, element->Name());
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
  if (LoadFailed())
    throw EQuilAppStorageError(Format("Cannot write file %s: its last load failed", {fileName}));
  // The attribute may have been set since the file was loaded. The host would let this process
  // replace the file anyway; refuse as a read-only file refuses to be opened for writing.
  if (FileIsReadOnly(fileName)) throw FileOpenError(fileName);
  CheckPrologFitsTheFile(XmlDocument(), fileName);
  CheckValuesFitTheFile(XmlDocument(), fileName);
  const std::string folder = ExtractFilePath(fileName);
  // A folder that cannot be made shows as the file's create error.
  if (!folder.empty()) ForceDirectories(folder);
  XmlDocument().WriteToFile(fileName);
}

}  // namespace korvane
