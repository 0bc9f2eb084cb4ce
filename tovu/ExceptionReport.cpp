/*
 * Turns an exception into console text. WriteExceptionReport has ExceptionReport find the type and
 * message, which FormatExceptionReport lays out, and then writes the result in the console's code
 * page. The module and address come from the caller.
 */
#include "tovu/ExceptionReport.h"

#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"

#include <new>

namespace korvane {

std::string FormatExceptionReport(std::string_view ClassName, std::string_view Module, const void* Address,
                                  std::string_view Message) {
  // "Disk full" gets a dot, "Disk full." stays as it is. Testing for empty first matters, since
  // back() on an empty text is undefined.
  const bool addDot = !Message.empty() && Message.back() != '.';
  std::string report = Format("Exception %s in module %s at %p.\r\n%s%s\r\n",
                              {ClassName, Module, Address, Message, addDot ? "." : ""});
  report += "\r\n";
  return report;
}

std::string ExceptionReport(const std::exception_ptr& Error, std::string_view Module, const void* Address) {
  try {
    // Rethrowing lets the handlers sort the error by type, so Error must not be null. The
    // bad_alloc handler has to stand before the one for std::exception, its base class, or it
    // would never run.
    std::rethrow_exception(Error);
  } catch (const Exception& e) {
    return FormatExceptionReport(e.ClassName(), Module, Address, e.Message());
  } catch (const std::bad_alloc&) {
    return FormatExceptionReport("EOutOfMemory", Module, Address, "Out of memory");
  } catch (const std::exception& e) {
    return FormatExceptionReport("Exception", Module, Address, e.what());
  } catch (...) {
    return FormatExceptionReport("Exception", Module, Address, "Unknown exception");
  }
}

std::string ModuleFileName(std::string_view Fallback) {
  const std::string module = ExeFileName();
  return ExtractFileName(module.empty() ? Fallback : std::string_view(module));
}

void WriteExceptionReport(std::ostream& Output, const std::exception_ptr& Error, std::string_view Module,
                          const void* Address) {
  Output.flush();
  // A stream that failed while flushing must still take the report.
  Output.clear();
  Output << ToConsoleCodePage(ExceptionReport(Error, Module, Address));
  Output.flush();
}

}  // namespace korvane
