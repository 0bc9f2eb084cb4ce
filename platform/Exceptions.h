#pragma once
// The run time's exception hierarchy: every failure of the system is an Exception carrying a
// message text; ClassName() gives the name under which the failure is reported.

#include <exception>
#include <string>

namespace korvane {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  ~Exception() override = default;

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string message_;
};

#define KORVANE_DECLARE_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                                     \
  public:                                                                        \
    using Base::Base;                                                            \
    const char* ClassName() const noexcept override { return #Name; }            \
  }

// A text that is no number or date, or an assignment between incompatible objects.
KORVANE_DECLARE_EXCEPTION(EConvertError, Exception);
// A property given a value it cannot take.
KORVANE_DECLARE_EXCEPTION(EPropertyError, Exception);
// Positional access outside a list.
KORVANE_DECLARE_EXCEPTION(EListError, Exception);
// Streams and files.
KORVANE_DECLARE_EXCEPTION(EStreamError, Exception);
KORVANE_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
KORVANE_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
KORVANE_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
KORVANE_DECLARE_EXCEPTION(EReadError, EStreamError);
KORVANE_DECLARE_EXCEPTION(EWriteError, EStreamError);

// Builders for the platform's fixed messages.
EListError ListIndexError(long long index);          // "List index out of bounds (%d)"
EFOpenError FileOpenError(const std::string& name);   // "Cannot open file %s"
EFCreateError FileCreateError(const std::string& name);  // "Cannot create file %s"

}  // namespace korvane
