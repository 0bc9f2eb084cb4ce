#pragma once
/// \file
/// The component framework: persistent objects that can be copied from one another, and
/// components that have an owner and a name, know when they are being loaded, and tell each other
/// when they go away.

#include "platform/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane {

/// The base of objects that can take over the state of another object.
class KORVANE_PLATFORM_EXPORT TPersistent {
public:
  /// Releases the object; descendants release what they own.
  virtual ~TPersistent() = default;
  /// An object with no state of its own here.
  TPersistent() = default;
  /// Not copyable: Assign copies state between existing objects.
  TPersistent(const TPersistent&) = delete;
  /// Not copyable: Assign copies state between existing objects.
  TPersistent& operator=(const TPersistent&) = delete;

  /// Copies Source into this object. The default asks Source to copy itself here and, when it
  /// cannot either, raises EConvertError "Cannot assign a %s to a %s".
  virtual void Assign(const TPersistent& Source);
  /// The class's name as the design gives it; every class gives its own.
  virtual const char* ClassName() const { return "TPersistent"; }

protected:
  /// Copies this object into Dest; the default refuses.
  virtual void AssignTo(TPersistent& Dest) const;
  /// Raises the EConvertError of an Assign from Source (none: "nil") to this object's class.
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

/// What happened to a component that another one hears of (TComponent::Notification).
enum class TOperation { opInsert, opRemove };
/// \var TOperation::opInsert
/// The component was given to an owner.
/// \var TOperation::opRemove
/// The component left its owner, or goes away.

/// A persistent object with an owner, a name and the components it owns; it knows when it is
/// being loaded, and components tell each other when they go away.
class KORVANE_PLATFORM_EXPORT TComponent : public TPersistent {
public:
  /// A component with no owner and no name.
  TComponent() = default;
  /// Tells every component that asked (FreeNotification) that this one goes, then releases the
  /// owned components, the last first.
  ~TComponent() override;

  const char* ClassName() const override { return "TComponent"; }

  /// The owner, which releases this component; none for a component its creator keeps. The
  /// owner releases what it owns: a component is given to its owner with Own() (or made there
  /// with Create()), and the owner's list holds it from then on.
  TComponent* Owner() const { return owner_; }
  /// Makes a component of class T from args, owned by this one; returns it.
  template <class T, class... Args>
  T& Create(Args&&... args) {
    return Own(std::make_unique<T>(std::forward<Args>(args)...));
  }
  /// Takes component over, from its former owner if it had one, and returns it.
  template <class T>
  T& Own(std::unique_ptr<T> component) {
    T& result = *component;
    InsertComponent(std::unique_ptr<TComponent>(std::move(component)));
    return result;
  }
  /// Gives an owned component back to the caller, who then owns it; none for a component this one
  /// does not own.
  std::unique_ptr<TComponent> RemoveComponent(TComponent& component);
  /// The number of owned components.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  /// The owned component at index, in the order they were taken; raises EListError outside the
  /// list.
  TComponent* Components(int index) const;

  /// The component's name; empty by default.
  const std::string& Name() const { return name_; }
  /// Sets what Name gives.
  void SetName(const std::string& value) { name_ = value; }

  // Component state.
  /// Whether the properties are being loaded (between BeginLoading and EndLoading).
  bool IsLoading() const { return loading_; }
  /// Whether the component is in design mode, where storages neither load nor write their file.
  bool IsDesigning() const { return designing_; }
  /// Whether the destructor is running.
  bool IsDestroying() const { return destroying_; }
  /// Sets what IsDesigning gives.
  void SetDesigning(bool value) { designing_ = value; }

  /// Starts loading published properties as a stream would: BeginLoading, set the properties,
  /// EndLoading, which runs Loaded.
  void BeginLoading() { loading_ = true; }
  /// Ends loading the properties and runs Loaded.
  void EndLoading();

  /// Asks to be told (Notification with opRemove) when component goes away; both directions.
  void FreeNotification(TComponent& component);
  /// Withdraws a FreeNotification, in both directions.
  void RemoveFreeNotification(TComponent& component);

protected:
  /// Runs once the properties are loaded.
  virtual void Loaded() {}
  /// Tells this component that another one was inserted into or removed from its owner, or that
  /// a component it asked about goes away.
  virtual void Notification(TComponent& component, TOperation operation);

private:
  void InsertComponent(std::unique_ptr<TComponent> component);
  void NotifyAll(TComponent& component, TOperation operation);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TComponent*> freeNotifies_;
  bool loading_ = false;
  bool designing_ = false;
  bool destroying_ = false;
};

}  // namespace korvane
