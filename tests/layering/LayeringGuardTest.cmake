# The layering check against a copy of the sources: the copy as it is passes; each include added
# below must make it fail (or, for the allowed ones, still pass) and name the file at fault.
#   cmake -DSOURCE_DIR=<source root> -DWORK=<scratch folder> -P LayeringGuardTest.cmake
cmake_minimum_required(VERSION 3.25)

set(check "${SOURCE_DIR}/cmake/CheckLayering.cmake")
set(copy "${WORK}/sources")
file(REMOVE_RECURSE "${WORK}")
foreach(dir platform xml storage xmlstorage tovu examples tests)
  file(COPY "${SOURCE_DIR}/${dir}" DESTINATION "${copy}" FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${copy}" -P "${check}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${code}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code output)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The unchanged sources fail the check:\n${output}")
endif()

# file | include line | verdict
set(cases
  "xml/detail/Arena.h|#include \"storage/AppStorage.h\"|refused"
  "storage/Paths.cpp|#include \"xmlstorage/AppXMLStorage.h\"|refused"
  "storage/Paths.cpp|#include \"../xmlstorage/AppXMLStorage.h\"|refused"
  "platform/posix/Console.cpp|#  include <xml/SimpleXml.h>|refused"
  "xmlstorage/AppXMLStorage.h|#include \"tovu/FilterMerge.h\"|refused"
  "examples/settings/main.cpp|#include \"tovu/FilterMerge.h\"|refused"
  "tests/xml/WriterFileTest.h|#include \"xmlstorage/AppXMLStorage.h\"|refused"
  "tests/storage/MemoryStorage.h|#include \"xmlstorage/FileStorageTest.h\"|refused"
  "tests/realworld/XmlDifferential.cpp|#include \"storage/AppStorage.h\"|refused"
  "xmlstorage/AppXMLStorage.h|#include \"platform/Text.h\"|allowed"
  "tovu/FilterMerge.h|#include \"xml/SimpleXml.h\"|allowed"
  "tests/xmlstorage/FileStorageTest.h|#include \"storage/StorageBehaviour.h\"|allowed"
  "tests/realworld/XmlDifferential.cpp|#include \"xml/Reader.h\"|allowed"
  "xml/detail/Arena.h|#include <sys/stat.h>|allowed")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 verdict)
  file(READ "${copy}/${file}" original)
  file(WRITE "${copy}/${file}" "${line}\n${original}")
  run_check(code output)
  file(WRITE "${copy}/${file}" "${original}")
  if(verdict STREQUAL "refused")
    string(FIND "${output}" "${file}" at)
    if(code EQUAL 0 OR at EQUAL -1)
      string(APPEND failures "  not refused as it should be: ${file}: ${line}\n${output}\n")
    endif()
  elseif(NOT code EQUAL 0)
    string(APPEND failures "  refused, but allowed: ${file}: ${line}\n${output}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "The layering check judged wrongly:\n${failures}")
endif()
