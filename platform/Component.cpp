/*
 * Copies state between persistent objects and keeps the two kinds of link between components:
 * owning pointers to children, and plain pointers to components that want to hear of each other's
 * end. The plain links are stored on both sides, so whichever component dies first can take itself
 * out of the other's list. Insertions, removals and destruction report through Notification, after
 * the lists have been brought up to date.
 */
#include "platform/Component.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <algorithm>

namespace korvane {

void TPersistent::Assign(const TPersistent& Source) { Source.AssignTo(*this); }

// Ends the double dispatch begun in Assign: the error is raised on Dest, so the message names this
// object as the source and Dest as the target.
void TPersistent::AssignTo(TPersistent& Dest) const { Dest.AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const char* sourceName = Source ? Source->ClassName() : "nil";
  throw EConvertError(Format("Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

TComponent::~TComponent() {
  destroying_ = true;
  // Everyone that asked is told that this component goes away.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    // Popped before the call, so the loop ends and other holds no pointer to this component when
    // it is told.
    freeNotifies_.pop_back();
    auto& back = other->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(*this, TOperation::opRemove);
  }
  // Owned components go in reverse order of insertion.
  while (!components_.empty()) {
    // Taken out of the list first, so NotifyAll reaches only the remaining children, while the
    // departing one is still alive to be looked at.
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last->owner_ = nullptr;
    NotifyAll(*last, TOperation::opRemove);
    last.reset();
  }
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (!component) return;
  if (component->owner_ != nullptr && component->owner_ != this) {
    // Taken over from another owner: that one lets go of it as RemoveComponent does (and is told
    // so), without releasing it, since the pointer given here owns it now.
    std::unique_ptr<TComponent> held = component->owner_->RemoveComponent(*component);
    static_cast<void>(held.release());
  }
  component->owner_ = this;
  TComponent& inserted = *component;
  components_.push_back(std::move(component));
  NotifyAll(inserted, TOperation::opInsert);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent& component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const auto& p) { return p.get() == &component; });
  if (it == components_.end()) return nullptr;
  std::unique_ptr<TComponent> result = std::move(*it);
  components_.erase(it);
  result->owner_ = nullptr;
  NotifyAll(*result, TOperation::opRemove);
  return result;
}

TComponent* TComponent::Components(int index) const {
  // Tested before the cast, which would turn a negative index into a huge position.
  if (index < 0 || index >= ComponentCount()) throw ListIndexError(index);
  return components_[static_cast<std::size_t>(index)].get();
}

void TComponent::NotifyAll(TComponent& component, TOperation operation) {
  Notification(component, operation);
  // The loop holds iterators into components_, so an override of Notification must not change this
  // list.
  for (const auto& owned : components_)
    if (owned.get() != &component) owned->Notification(component, operation);
}

void TComponent::EndLoading() {
  // Cleared first, so that an override of Loaded sees IsLoading() as false.
  loading_ = false;
  Loaded();
}

void TComponent::FreeNotification(TComponent& component) {
  if (&component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), &component) == freeNotifies_.end())
    freeNotifies_.push_back(&component);
  auto& back = component.freeNotifies_;
  if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& component) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), &component), freeNotifies_.end());
  auto& back = component.freeNotifies_;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent& component, TOperation operation) {
  (void)component;
  (void)operation;
}

}  // namespace korvane
