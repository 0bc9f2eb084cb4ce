#pragma once
/// \file
/// The run time's exception hierarchy: every failure of the system is an Exception carrying a
/// message text; ClassName() gives the name under which the failure is reported.

#include "platform/Export.h"

#include <exception>
#include <string>

/// Everything of the Korvane libraries: the XML document (SimpleXml.h), the storage
/// (AppStorage.h), the storage kept in an XML file (AppXMLStorage.h), and the platform layer they
/// stand on (exceptions, streams, components, collections, string lists, type descriptors).
namespace korvane {

/// The root of the system's exceptions: a message text, and the name of the class under which
/// the failure is reported. Thrown by value, caught by const reference.
class KORVANE_PLATFORM_EXPORT Exception : public std::exception {
public:
  /// An exception with the message text message.
  explicit Exception(std::string message) : message_(std::move(message)) {}
  /// Releases the message text.
  ~Exception() override = default;

  /// The message text.
  const std::string& Message() const noexcept { return message_; }
  /// The message text, for handlers of std::exception.
  const char* what() const noexcept override { return message_.c_str(); }
  /// The name under which the failure is reported ("EConvertError", ...): every class gives its
  /// own.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  std::string message_;
};

/// Declares the exception class Name, derived from Base, with Base's constructors and a ClassName
/// that gives "Name".
#define KORVANE_DECLARE_EXCEPTION(Name, Base) KORVANE_DECLARE_EXPORTED_EXCEPTION(, Name, Base)
/// KORVANE_DECLARE_EXCEPTION for the libraries' own: Export is the export mark of the library that
/// declares the class (platform/Export.h).
#define KORVANE_DECLARE_EXPORTED_EXCEPTION(Export, Name, Base)                  \
  class Export Name : public Base {                                              \
  public:                                                                        \
    using Base::Base;                                                            \
    const char* ClassName() const noexcept override { return #Name; }            \
  }

/// A text that is no number or date, or an assignment between incompatible objects.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EConvertError, Exception);
/// A property given a value it cannot take.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EPropertyError, Exception);
/// Positional access outside a list.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EListError, Exception);
// Streams and files.
/// A failure of a stream.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EStreamError, Exception);
/// A failure of a file stream.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EFileStreamError, EStreamError);
/// A file that cannot be opened.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EFOpenError, EFileStreamError);
/// A file that cannot be created.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EFCreateError, EFileStreamError);
/// A read that did not get the bytes it needs.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EReadError, EStreamError);
/// A write that could not place all its bytes.
KORVANE_DECLARE_EXPORTED_EXCEPTION(KORVANE_PLATFORM_EXPORT, EWriteError, EStreamError);

// Builders for the platform's fixed messages.
/// The list index error for a position outside a list.
KORVANE_PLATFORM_EXPORT EListError ListIndexError(long long index);          // "List index out of bounds (%d)"
/// The error of a file that cannot be opened.
KORVANE_PLATFORM_EXPORT EFOpenError FileOpenError(const std::string& name);   // "Cannot open file %s"
/// The error of a file that cannot be created.
KORVANE_PLATFORM_EXPORT EFCreateError FileCreateError(const std::string& name);  // "Cannot create file %s"

}  // namespace korvane
