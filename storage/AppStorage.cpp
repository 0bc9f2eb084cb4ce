// Lifecycle of the storage component: construction, release, options, update brackets, the
// read-only rule and the automatic reload and flush.

#include "storage/AppStorage.h"

namespace korvane {

TCustomAppStorage::TCustomAppStorage(TAppStorageOptionsClass OptionsClass)
    : storageOptions_((OptionsClass != nullptr ? OptionsClass : &NewAppStorageOptions<TAppStorageOptions>)()),
      subStorages_(std::make_unique<TAppSubStorages>(*this)) {}

TCustomAppStorage::~TCustomAppStorage() { FlushOnDestroy(); }

void TCustomAppStorage::FlushOnDestroy() noexcept {
  // The first destructor to call it, the most derived one that flushes, does so with its own
  // Flush; the destructors of its bases would reach only theirs, and write what it chose not to.
  if (flushedOnDestroy_) return;
  flushedOnDestroy_ = true;
  try {
    Flush();
  } catch (...) {
    // A destructor cannot report it; an explicit Flush does.
  }
}

TAppStorageOptionsClass TCustomAppStorage::OptionsClass() const { return &NewAppStorageOptions<TAppStorageOptions>; }

void TCustomAppStorage::SetStorageOptions(const TCustomAppStorageOptions* Value) {
  if (Value != nullptr && Value != storageOptions_.get()) storageOptions_->Assign(*Value);
}

void TCustomAppStorage::EndValueCoding() {
  if (valueCodingDepth_ > 0) --valueCodingDepth_;
}

void TCustomAppStorage::EndUpdate() {
  if (updateDepth_ == 0) return;
  // What was written inside the bracket goes out now when flushes are automatic.
  if (--updateDepth_ == 0) FlushIfDue();
}

bool TCustomAppStorage::ReadOnly() const {
  if (IsDesigning()) return readOnly_;
  return readOnly_ || MediumReadOnly();
}

void TCustomAppStorage::ReloadIfDue() {
  if (ShouldReload()) Reload();
}

void TCustomAppStorage::FlushIfDue() {
  if (ShouldFlush()) Flush();
}

bool TCustomAppStorage::ReachesStorage(const TCustomAppStorage* Other) const {
  for (int i = subStorages_->Count() - 1; i >= 0; --i) {
    const TCustomAppStorage* storage = subStorages_->Items(i).AppStorage();
    if (storage == nullptr) continue;
    if (storage == Other || storage->ReachesStorage(Other)) return true;
  }
  return false;
}

void TCustomAppStorage::Loaded() {
  TComponent::Loaded();
  if (!InUpdate()) Reload();
}

void TCustomAppStorage::Notification(TComponent& Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  if (Operation == TOperation::opRemove && subStorages_ != nullptr) subStorages_->RemoveStorage(&Component);
}

}  // namespace korvane
