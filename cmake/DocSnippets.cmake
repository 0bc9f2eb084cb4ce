# The code of the guides in docs/: every ```cpp block of a page becomes a program that the build
# compiles against the libraries and ctest runs, so that a guide cannot go stale unnoticed.
#
#   korvane_extract_snippets(<page> <out_dir> <names_var>)
#
# writes <out_dir>/<page>_<n>.cpp and <out_dir>/<page>_<n>.expected for the n-th ```cpp block of
# <page> (counted from 1, <page> being the file name without its extension) and sets <names_var>
# to the list of <page>_<n>. A block that defines main ("int main(" at the start of a line) is a
# whole program. Any other block is the body of main: it follows the three chief headers, a few
# standard headers and "using namespace korvane;", inside a try block that prints a
# korvane::Exception's ClassName and Message on the error stream and ends the program with 1.
# A ```output block after a program's block, with nothing but blank lines between, is what the
# program must print; a program without one must print nothing. #line directives point compiler
# messages at the page. Files are written only when their text changes, so that a configure run
# rebuilds only the blocks that changed.
#
# The page is searched as one string and never split into a list: C++ is full of the semicolons
# and brackets that CMake's lists treat as syntax.

function(_korvane_count_newlines text out)
  string(REGEX MATCHALL "\n" newlines "${text}")
  list(LENGTH newlines count)
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(_korvane_write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# Takes the fenced block that opens at the start of rest ("\n```<info>\n") off rest: sets body to
# its lines (each with its line feed), moves rest past the closing fence and line past the lines
# taken. rest always begins with the line feed that ends the line before it; line is the page's
# number of the line after that line feed.
macro(_korvane_take_block info)
  string(LENGTH "\n```${info}" _korvane_open)
  string(SUBSTRING "${rest}" ${_korvane_open} -1 _korvane_after)
  string(FIND "${_korvane_after}" "\n```\n" _korvane_close)
  if(_korvane_close EQUAL -1)
    message(FATAL_ERROR "${page}:${line}: the ```${info} block is not closed")
  endif()
  string(SUBSTRING "${_korvane_after}" 1 ${_korvane_close} body)
  math(EXPR _korvane_taken "${_korvane_open} + ${_korvane_close} + 4")
  string(SUBSTRING "${rest}" 0 ${_korvane_taken} _korvane_consumed)
  _korvane_count_newlines("${_korvane_consumed}" _korvane_lines)
  math(EXPR line "${line} + ${_korvane_lines}")
  string(SUBSTRING "${rest}" ${_korvane_taken} -1 rest)
endmacro()

function(korvane_extract_snippets page out_dir names_var)
  get_filename_component(stem "${page}" NAME_WE)
  file(READ "${page}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  file(MAKE_DIRECTORY "${out_dir}")

  set(head [=[
#include "storage/AppStorage.h"
#include "xml/SimpleXml.h"
#include "xmlstorage/AppXMLStorage.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace korvane;

int main() {
  try {
]=])
  set(tail [=[
  } catch (const Exception& error) {
    std::cerr << error.ClassName() << ": " << error.Message() << '\n';
    return 1;
  }
  return 0;
}
]=])

  # Every fence is found as a line feed and the fence: the page's first line gets one too.
  set(rest "\n${text}\n")
  foreach(other "c++" "cxx" "C++" "CPP")
    string(FIND "${rest}" "\n```${other}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${page}: C++ blocks are fenced as ```cpp, not ```${other}: only those are built")
    endif()
  endforeach()
  string(REGEX MATCHALL "\n```output\n" outputs "${rest}")
  list(LENGTH outputs outputs_on_page)
  set(outputs_taken 0)
  set(line 1)
  set(index 0)
  set(names "")
  while(TRUE)
    string(FIND "${rest}" "\n```cpp\n" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${rest}" 0 ${start} skipped)
    _korvane_count_newlines("${skipped}" skipped_lines)
    math(EXPR line "${line} + ${skipped_lines}")
    string(SUBSTRING "${rest}" ${start} -1 rest)
    # The body's first line lies after the fence's line.
    math(EXPR body_line "${line} + 1")
    _korvane_take_block(cpp)
    set(code "${body}")

    set(expected "")
    string(REGEX MATCH "^\n\n*```output\n" output_fence "${rest}")
    if(output_fence)
      string(LENGTH "${output_fence}" fence_length)
      # rest goes on from the line feed in front of the fence: past the blank lines.
      math(EXPR blank_lines "${fence_length} - 11")
      math(EXPR line "${line} + ${blank_lines}")
      string(SUBSTRING "${rest}" ${blank_lines} -1 rest)
      _korvane_take_block(output)
      set(expected "${body}")
      math(EXPR outputs_taken "${outputs_taken} + 1")
    endif()

    math(EXPR index "${index} + 1")
    set(name "${stem}_${index}")
    set(source "// Made by cmake/DocSnippets.cmake from the block at line ${body_line} of ${page}.\n")
    string(FIND "\n${code}" "\nint main(" whole)
    if(NOT whole EQUAL -1)
      string(APPEND source "#line ${body_line} \"${page}\"\n${code}")
    else()
      string(APPEND source "${head}#line ${body_line} \"${page}\"\n${code}")
      # The wrapper's own lines go by the generated file again.
      _korvane_count_newlines("${source}" source_lines)
      math(EXPR next_line "${source_lines} + 2")
      string(APPEND source "#line ${next_line} \"${out_dir}/${name}.cpp\"\n${tail}")
    endif()
    _korvane_write_if_changed("${out_dir}/${name}.cpp" "${source}")
    _korvane_write_if_changed("${out_dir}/${name}.expected" "${expected}")
    list(APPEND names "${name}")
  endwhile()
  if(NOT outputs_taken EQUAL outputs_on_page)
    message(FATAL_ERROR "${page}: an ```output block follows no ```cpp block, so nothing checks it")
  endif()
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()
