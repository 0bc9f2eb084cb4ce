#pragma once
// The report of an exception that escapes the program, as the run time writes it to the console
// before ending the process with exit code 1.

#include <exception>
#include <ostream>
#include <string>
#include <string_view>

namespace korvane {

// "Exception <class> in module <module> at <address>.\r\n<message>[.]\r\n\r\n": the dot after
// the message is added when the message is not empty and does not end with one. The address is
// fixed-width hexadecimal.
std::string FormatExceptionReport(std::string_view ClassName, std::string_view Module, const void* Address,
                                  std::string_view Message);

// The report for Error: our exceptions give their class name and message; std::bad_alloc reads
// as EOutOfMemory; any other exception as Exception.
std::string ExceptionReport(const std::exception_ptr& Error, std::string_view Module, const void* Address);

// The file name, without folder, of the running executable; Fallback's file name when the
// system does not tell.
std::string ModuleFileName(std::string_view Fallback);

// Writes what is still buffered in Output, then the report in the console's code page; for the
// program's last words.
void WriteExceptionReport(std::ostream& Output, const std::exception_ptr& Error, std::string_view Module,
                          const void* Address);

}  // namespace korvane
