// tovu: keeps a backup application's list of file filters.

#include "platform/Console.h"
#include "tovu/CommandLine.h"
#include "tovu/ExceptionReport.h"
#include "tovu/FilterMerge.h"
#include "tovu/SplitCommandLine.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  using namespace korvane;
  // The console texts carry their own line ends, byte for byte.
  SetBinaryStandardOutput();
  try {
    // Where the system hands over the whole line, the tool splits it by its own rule.
    const auto line = RawCommandLine();
    const std::vector<std::string> params = line ? SplitCommandLine(*line) : ParamsFromArgv(argc, argv);
    return RunEntry(params, std::cout, MergeFilterLists);
  } catch (...) {
    // What the run time does with an exception that escapes: buffered output first, then the
    // report naming the executable and the place it escaped through, exit code 1.
    WriteExceptionReport(std::cout, std::current_exception(), ModuleFileName(argc > 0 ? argv[0] : ""),
                         reinterpret_cast<const void*>(&RunEntry));
    return 1;
  }
}
