// The memory-file storage base: file name, location and the loading rules.

#include "storage/AppStorage.h"

#include "platform/FileSystem.h"
#include "storage/SharedFileState.h"

namespace korvane {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// The name after the last folder separator or drive colon.
std::string NameOnly(const std::string& fileName) {
  std::size_t i = fileName.size();
  while (i > 0 && !IsSeparator(fileName[i - 1])) --i;
  return fileName.substr(i);
}

// Absolute on this host ("/..."), or in the drive form ("C:\..."), also behind a "\\" or
// "\\.\" prefix.
bool IsAbsoluteFileName(std::string_view name) {
  if (!name.empty() && name[0] == '/') return true;
  if (name.substr(0, 4) == "\\\\.\\")
    name.remove_prefix(4);
  else if (name.substr(0, 2) == "\\\\")
    name.remove_prefix(2);
  return name.size() >= 3 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':' &&
         (name[2] == '\\' || name[2] == '/');
}

// Whether the part after the last separator holds a full stop.
bool HasExtension(std::string_view name) {
  std::size_t i = name.size();
  while (i > 0 && name[i - 1] != '\\' && name[i - 1] != '/') {
    if (name[i - 1] == '.') return true;
    --i;
  }
  return false;
}

std::string WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != PathDelimiter()) folder += PathDelimiter();
  return folder;
}

}  // namespace

TCustomAppMemoryFileStorage::TCustomAppMemoryFileStorage(TAppStorageOptionsClass OptionsClass)
    : TCustomAppStorage(OptionsClass) {}

TCustomAppMemoryFileStorage::~TCustomAppMemoryFileStorage() = default;

template <class Change>
void TCustomAppMemoryFileStorage::ChangeFileIdentity(Change change) {
  const bool live = !IsLoading() && !InUpdate();
  // A content whose load failed is not written over the file it came from.
  if (live && !loadFailed_) Flush();
  change();
  loadFailed_ = false;
  RefreshMediumReadOnly();
  if (live) Reload();
}

void TCustomAppMemoryFileStorage::SetFileName(std::string_view Value) {
  std::string name(Value);
  // The extension is asked for only where it may be added.
  if (!name.empty() && !HasExtension(name)) {
    const std::string extension = FileExtension();
    if (!extension.empty()) {
      if (extension.front() != '.') name += '.';
      name += extension;
    }
  }
  if (name == fileName_) return;
  ChangeFileIdentity([&] { fileName_ = std::move(name); });
}

void TCustomAppMemoryFileStorage::SetLocation(TFileLocation Value) {
  if (Value == location_) return;
  ChangeFileIdentity([&] { location_ = Value; });
}

void TCustomAppMemoryFileStorage::SetOnGetFileName(TAppStorageGetFileNameEvent Value) {
  ChangeFileIdentity([&] { onGetFileName_ = std::move(Value); });
}

std::string TCustomAppMemoryFileStorage::CustomFileName() {
  std::string name = fileName_;
  if (onGetFileName_) onGetFileName_(*this, name);
  return name;
}

std::string TCustomAppMemoryFileStorage::ResolvedFileName() {
  if (fileName_.empty() && location_ != flCustom) return {};
  switch (location_) {
    case flCustom:
      return CustomFileName();
    case flWindows:
      return WithDelimiter(WindowsFolder()) + NameOnly(fileName_);
    case flTemp: {
      std::string folder = TempFolder();
      if (!folder.empty() && folder.back() == PathDelimiter()) folder.pop_back();
      return folder + PathDelimiter() + NameOnly(fileName_);
    }
    case flExeFile:
      return ExtractFilePath(ExeFileName()) + NameOnly(fileName_);
    case flUserFolder:
      // A relative name keeps its sub-folders below the folder; an absolute one keeps its name.
      return WithDelimiter(AppDataFolder()) + (IsAbsoluteFileName(fileName_) ? NameOnly(fileName_) : fileName_);
  }
  return {};
}

void TCustomAppMemoryFileStorage::RefreshMediumReadOnly() {
  const std::string name = ResolvedFileName();
  mediumReadOnly_ = FileExists(name) && FileIsReadOnly(name);
}

void TCustomAppMemoryFileStorage::Reload() {
  loadedOnce_ = true;
  RefreshMediumReadOnly();
  if (sharedFile_) shared_->NoteLoading(ResolvedFileName(), !ReadOnly());
  TCustomAppStorage::Reload();
}

bool TCustomAppMemoryFileStorage::ShouldReload() const {
  if (InUpdate()) return false;
  if (!loadedOnce_) return true;
  if (!sharedFile_) return AutoReload();
  // Under the storage's own lock no other writer commits; its merge reloads nothing itself.
  if (shared_->Busy()) return false;
  return shared_->Changed(AutoReload());
}

void TCustomAppMemoryFileStorage::ReloadIfDue() {
  if (!sharedFile_) {
    TCustomAppStorage::ReloadIfDue();
    return;
  }
  if (!ShouldReload()) return;
  shared_->ReloadMerged(*this, loadedOnce_);
  shared_->ReportChanges(*this);
}

}  // namespace korvane
