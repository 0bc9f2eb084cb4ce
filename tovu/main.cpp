// tovu: keeps a backup application's list of file filters.

#include "tovu/CommandLine.h"
#include "tovu/ExceptionReport.h"
#include "tovu/FilterMerge.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  using namespace korvane;
  try {
    return RunEntry(ParamsFromArgv(argc, argv), std::cout, MergeFilterLists);
  } catch (...) {
    // What the run time does with an exception that escapes: buffered output first, then the
    // report naming the executable and the place it escaped through, exit code 1.
    WriteExceptionReport(std::cout, std::current_exception(), ModuleFileName(argc > 0 ? argv[0] : ""),
                         reinterpret_cast<const void*>(&RunEntry));
    return 1;
  }
}
