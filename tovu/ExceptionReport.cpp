#include "tovu/ExceptionReport.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <new>
#include <unistd.h>

namespace korvane {

std::string FormatExceptionReport(std::string_view ClassName, std::string_view Module, const void* Address,
                                  std::string_view Message) {
  const bool addDot = !Message.empty() && Message.back() != '.';
  std::string report = Format("Exception %s in module %s at %p.\r\n%s%s\r\n",
                              {ClassName, Module, Address, Message, addDot ? "." : ""});
  report += "\r\n";
  return report;
}

std::string ExceptionReport(const std::exception_ptr& Error, std::string_view Module, const void* Address) {
  try {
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

namespace {

std::string_view BaseName(std::string_view Path) {
  const auto slash = Path.find_last_of('/');
  return slash == std::string_view::npos ? Path : Path.substr(slash + 1);
}

}  // namespace

std::string ModuleFileName(std::string_view Fallback) {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    return std::string(BaseName(std::string_view(buffer, static_cast<std::size_t>(length))));
  }
  return std::string(BaseName(Fallback));
}

void WriteExceptionReport(std::ostream& Output, const std::exception_ptr& Error, std::string_view Module,
                          const void* Address) {
  Output.flush();
  // A stream that failed while flushing must still take the report.
  Output.clear();
  Output << ExceptionReport(Error, Module, Address);
  Output.flush();
}

}  // namespace korvane
