# Runs a program made from a guide's block (cmake/DocSnippets.cmake) as a test, in a folder of its
# own that is emptied first and is the only place it writes to: it must end with exit code 0 and
# print exactly the text of EXPECTED. Carriage returns are dropped on both sides, so that the
# CR LF lines of a document printed through a text-mode stream compare the same on every system.
#   cmake -DPROGRAM=<file> [-DEMULATOR=<runner>] -DWORK=<folder> -DEXPECTED=<file> -P RunSnippet.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r" "" output "${output}")
file(READ "${EXPECTED}" expected)
string(REPLACE "\r" "" expected "${expected}")
if(NOT result STREQUAL "0")
  message("${errors}${output}")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
if(NOT output STREQUAL expected)
  # What it printed goes beside its folder, to compare with the page's block; the texts are
  # shown unformatted, as a failure's own message would fold their lines.
  file(WRITE "${WORK}.printed" "${output}")
  message("--- printed:\n${output}--- the page's output block:\n${expected}---")
  message(FATAL_ERROR "${PROGRAM} printed other text than the page's output block: diff ${EXPECTED} ${WORK}.printed")
endif()
