/*
 * Checks the text reported for an exception that nothing else handled: a heading with class name,
 * module and address, then the message and a blank line. ExceptionReport builds the text from an
 * exception_ptr, WriteExceptionReport puts it on a stream, and ModuleFileName supplies the module
 * name. Module and address are passed in, which keeps the expected text fixed.
 */
#include "tovu/ExceptionReport.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace korvane {
namespace {

KORVANE_DECLARE_EXCEPTION(ETestError, Exception);

const void* const kAddress = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x4A2F10));
// The address is padded with zeros to the full width of a pointer: with 8-byte pointers, 16 digits
// less the 6 shown leaves 10 zeros.
const std::string kAddressText = std::string(sizeof(void*) * 2 - 6, '0') + "4A2F10";

struct ReportCase {
  const char* name;
  std::exception_ptr error;
  std::string lines;  // the report after "Exception "
};

// A dot is added to a message unless it ends in one or is empty; the empty message still takes up
// its line. Thrown objects outside the Exception family are reported too, even the int 42, which
// has no message of its own.
std::vector<ReportCase> ReportCases() {
  const std::string at = " in module tovu at " + kAddressText + ".\r\n";
  return {
      {"DotAdded", std::make_exception_ptr(FileOpenError("/x/list.xml")),
       "EFOpenError" + at + "Cannot open file /x/list.xml.\r\n\r\n"},
      {"DotKept", std::make_exception_ptr(ETestError("Done.")), "ETestError" + at + "Done.\r\n\r\n"},
      {"EmptyMessageNoDot", std::make_exception_ptr(ETestError("")), "ETestError" + at + "\r\n\r\n"},
      {"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), "EOutOfMemory" + at + "Out of memory.\r\n\r\n"},
      {"StandardException", std::make_exception_ptr(std::runtime_error("boom")), "Exception" + at + "boom.\r\n\r\n"},
      {"Unknown", std::make_exception_ptr(42), "Exception" + at + "Unknown exception.\r\n\r\n"},
  };
}

TEST(ExceptionReportTest, LayoutPerKindOfException) {
  for (const ReportCase& c : ReportCases()) {
    EXPECT_EQ(ExceptionReport(c.error, "tovu", kAddress), "Exception " + c.lines) << c.name;
  }
}

TEST(ExceptionReportTest, BufferedOutputComesFirst) {
  std::ostringstream out;
  out << "before";
  out.setstate(std::ios::failbit);  // a failed stream still takes the report
  // An ordinary << writes nothing while failbit is set, so the report can arrive only if the
  // stream's error state is dealt with first.
  WriteExceptionReport(out, std::make_exception_ptr(ETestError("m")), "tovu", kAddress);
  EXPECT_EQ(out.str(), "beforeException ETestError in module tovu at " + kAddressText + ".\r\nm.\r\n\r\n");
}

TEST(ExceptionReportTest, ModuleIsTheExecutablesFileName) {
  // The fallback path must not show up in the result here, since the executable's own name can be
  // found.
  const std::string module = ModuleFileName("/somewhere/fallback");
  EXPECT_FALSE(module.empty());
  EXPECT_EQ(module.find_first_of("/\\:"), std::string::npos);
  // "tovu_tests", or "tovu_tests.exe" where programs carry their extension.
  EXPECT_EQ(module.rfind("tovu_tests", 0), 0u) << module;
  EXPECT_EQ(module, ExtractFileName(ExeFileName()));
}

}  // namespace
}  // namespace korvane
