# Runs an example program as a test: it must end with exit code 0 and print text matching EXPECT.
#   cmake -DPROGRAM=<file> [-DEMULATOR=<runner>] [-DARGS=<a|b|c>] -DEXPECT=<regex> -P RunExample.cmake
# Run in the folder the program works in.
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${arguments}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r\n" "\n" output "${output}")
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}\n${errors}${output}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} printed\n${output}\nwhich does not match\n${EXPECT}")
endif()
