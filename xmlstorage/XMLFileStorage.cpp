// The XML file storage: reading the whole file into the document and writing it back.

#include "xmlstorage/AppXMLStorage.h"

#include "platform/FileSystem.h"
#include "storage/StorageErrors.h"

#include <cstdint>
#include <typeinfo>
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

// Every level of nesting indents the lines below it once more, so indentation grows with the
// square of the depth: a chain of a million elements, a few megabytes in memory, would be written
// as terabytes of blanks. A document is not written when its indentation alone would pass this.
constexpr std::int64_t kMaxIndentationBytes = std::int64_t{256} << 20;

// Without an encoding a value is written as it stands: a "<" in it would end the text, and an
// attribute value with both quote characters can be enclosed in neither. The file could not be
// read again. Such a document, and one whose indentation passes kMaxIndentationBytes, is refused
// before the file is touched. (The value of an element with children is not written, so it does
// not count.)
void CheckTreeFitsTheFile(TSimpleXML& document, const std::string& fileName) {
  const TSimpleXMLOptions options = document.Options();
  const bool unencoded =
      !options.Contains(sxoAutoEncodeValue) && !options.Contains(sxoAutoEncodeEntity) && !document.OnEncodeValue();
  const std::int64_t step =
      options.Contains(sxoAutoIndent) ? static_cast<std::int64_t>(document.IndentString().size()) : 0;
  if (!unencoded && step == 0) return;
  std::int64_t indentation = 0;
  struct Pending {
    TSimpleXMLElem* element;
    std::int64_t indent;  // the length of the indent in front of its lines
  };
  std::vector<Pending> pending{{&document.Root(), 0}};
  while (!pending.empty()) {
    const auto [element, indent] = pending.back();
    pending.pop_back();
    const int count = element->ChildCount();
    // Nearly every element is an ordinary one: an identity test of its type settles it.
    const bool plain = &typeid(*element) == &typeid(TSimpleXMLElemClassic);
    const bool classic = plain || dynamic_cast<TSimpleXMLElemClassic*>(element) != nullptr;
    const bool text = !plain && dynamic_cast<TSimpleXMLElemText*>(element) != nullptr;
    const bool named = !element->Name().empty();
    if (unencoded) {
      const bool written = text || (count == 0 && classic);
      if (written && element->Value().find('<') != std::string::npos)
        throw EQuilAppStorageError(Format(
            "Cannot write file %s: the value of '%s' holds a '<', which needs AutoEncodeValue or AutoEncodeEntity",
            {fileName, element->Name()}));
      if (classic && named) CheckAttributes(*element, fileName, element->Name());
    }
    if (step != 0) {
      // A start and an end tag around children, one line otherwise; an unnamed element writes no
      // tag, and an empty text no line.
      int lines = 1;
      if (classic) lines = !named ? 0 : count > 0 ? 2 : 1;
      if (text && element->Value().empty()) lines = 0;
      indentation += lines * indent;
      if (indentation > kMaxIndentationBytes)
        throw EQuilAppStorageError(
            Format("Cannot write file %s: its elements nest too deep for AutoIndent, the indentation alone would "
                   "take more than %d bytes",
                   {fileName, static_cast<long long>(kMaxIndentationBytes)}));
    }
    for (int i = 0; i < count; ++i) pending.push_back({element->Children().Item(i), indent + step});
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
  CheckTreeFitsTheFile(XmlDocument(), fileName);
  const std::string folder = ExtractFilePath(fileName);
  // A folder that cannot be made shows as the file's create error.
  if (!folder.empty()) ForceDirectories(folder);
  XmlDocument().WriteToFile(fileName);
}

}  // namespace korvane
