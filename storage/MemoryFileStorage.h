#pragma once
// The base of storages that keep their whole content in memory and load it from, and save it to,
// one file: the file name and the folder it is relative to, the read-only state of the file, the
// first load, and the flush-then-reload that follows every change of the file's identity.

#include "storage/AppStorage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

enum TFileLocation : std::uint8_t {
  flCustom,      // the name as given, or as OnGetFileName changes it
  flWindows,     // the system's configuration folder
  flTemp,        // the folder for temporary files
  flExeFile,     // the folder of the running program
  flUserFolder,  // the user's application-data folder
};

using TAppStorageGetFileNameEvent = std::function<void(TCustomAppStorage& Sender, std::string& FileName)>;

class TCustomAppMemoryFileStorage : public TCustomAppStorage {
public:
  explicit TCustomAppMemoryFileStorage(TAppStorageOptionsClass OptionsClass = nullptr);
  const char* ClassName() const override { return "TCustomAppMemoryFileStorage"; }

  // The name as set, with the default extension added to a name that has none. Changing the
  // name, the location or the name event writes the content to the old file and loads the new
  // one, except while the component is loaded from a stream or inside an update bracket.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string_view Value);
  TFileLocation Location() const { return location_; }
  void SetLocation(TFileLocation Value);
  const TAppStorageGetFileNameEvent& OnGetFileName() const { return onGetFileName_; }
  void SetOnGetFileName(TAppStorageGetFileNameEvent Value);

  // The full file name; empty when there is no file.
  std::string ResolvedFileName();
  // Whether Reload has run at least once.
  bool LoadedOnce() const { return loadedOnce_; }
  // Whether the content holds only part of what a load should have brought: the last load
  // failed, and neither a later load succeeded nor the file's identity changed since. Such a
  // content is never written over the file.
  bool LoadFailed() const { return loadFailed_; }

  // The file's read-only attribute as last seen (on a change of name and on Reload).
  bool MediumReadOnly() const override { return mediumReadOnly_; }
  // Marks the content loaded and looks at the file's attribute; descendants load the content
  // after calling this.
  void Reload() override;
  // The first access loads the content; later ones only with AutoReload.
  bool ShouldReload() const override;

  // The whole content as text, and its replacement by the content a text describes.
  virtual std::string GetStoreText() = 0;
  virtual void SetStoreText(const std::string& Value) = 0;
  // Added to a file name that has no extension; none here.
  virtual std::string FileExtension() const { return {}; }
  // The name used with flCustom: FileName, as OnGetFileName changes it.
  virtual std::string CustomFileName();

protected:
  void RefreshMediumReadOnly();
  void SetLoadFailed(bool Value) { loadFailed_ = Value; }
  // For a content replaced whole by other means than Reload: the first access must not load
  // the file over it.
  void MarkLoadedOnce() { loadedOnce_ = true; }

private:
  // Flush to the old file, change what names the file, reload from the new one.
  template <class Change>
  void ChangeFileIdentity(Change change);

  std::string fileName_;
  TFileLocation location_ = flExeFile;
  TAppStorageGetFileNameEvent onGetFileName_;
  bool mediumReadOnly_ = false;
  bool loadedOnce_ = false;
  bool loadFailed_ = false;
};

}  // namespace korvane
