# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian packages before they are
# packed: what the distribution's own packaging takes out beside the symbols. The compiler's
# identification (.comment) and .note leave the program, the shared libraries and the members of
# the static libraries, whose archives are written deterministically (no time, owner or mode).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  elseif(file MATCHES "\\.a$")
    set(options --strip-debug --enable-deterministic-archives)
  elseif(file MATCHES "\\.so\\.[0-9.]+$")
    set(options --strip-unneeded)
  elseif(file MATCHES "/bin/[^/]+$")
    set(options "")
  else()
    continue()
  endif()
  execute_process(COMMAND "${CPACK_KORVANE_STRIP}" ${options} --remove-section=.comment --remove-section=.note "${file}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_KORVANE_STRIP} failed on ${file}")
  endif()
endforeach()
