#pragma once
// The run time's exception hierarchy: every failure of the system is an Exception carrying a
// message text; ClassName() gives the name under which the failure is reported.

#include "platform/Export.h"

#include <exception>
#include <string>

namespace korvane {

class KORVANE_PLATFORM_EXPORT Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  ~Exception() override = default;

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string message_;
};

#define KORVANE_DECLARE_EXCEPTION(Name, Base) KORVANE_DECLARE_EXPORTED_EXCEPTION(, Name, Base)
// For the libraries' own: Export is the export mark of the library that declares the class
// (platform/Export.h).
#define KORVANE_DECLARE_EXPORTED_EXCEPTION(Export, Name, Base)                  \
  class Export Name : public Base {                                              \
  public:                                                                        \
    using Base::Base;                                                            \
    const char* ClassName() const noexcept override { return #Name; }            \
  }

// A text that is no number or date, or an assignment between incompatible objects.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EConvertError, Exception);
// A property given a value it cannot take.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EPropertyError, Exception);
// Positional access outside a list.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EListError, Exception);
// Streams and files.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EStreamError, Exception);
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EFileStreamError, EStreamError);
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EFOpenError, EFileStreamError);
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EFCreateError, EFileStreamError);
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EReadError, EStreamError);
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EWriteError, EStreamError);

// Builders for the platform's fixed messages.
KORVANE_PLATFORM_EXPORT EListError ListIndexError(long long index);          // "List index out of bounds (%d)"
KORVANE_PLATFORM_EXPORT EFOpenError FileOpenError(const std::string& name);   // "Cannot open file %s"
KORVANE_PLATFORM_EXPORT EFCreateError FileCreateError(const std::string& name);  // "Cannot create file %s"

}  // namespace korvane
