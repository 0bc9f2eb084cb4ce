# The installed headers: the chief headers of the libraries and what they include, followed from
# include to include (the API, the internal headers its inline code needs, the platform headers it
# names, the generated export header), and the version header, which none of them needs. A header
# only .cpp files use stays out of the installed tree.
# Sets KORVANE_PUBLIC_HEADERS, names from the include root ("xml/SimpleXml.h"), sorted.
# korvane_header_file(<name> <out>) gives the file of such a name: in the sources, or among the
# headers this build generates.

function(korvane_header_file header out)
  set(file "${PROJECT_SOURCE_DIR}/${header}")
  if(NOT EXISTS "${file}")
    set(file "${KORVANE_GENERATED_INCLUDE_DIR}/${header}")
  endif()
  set(${out} "${file}" PARENT_SCOPE)
endfunction()

function(korvane_header_closure out)
  set(pending ${ARGN})
  set(found "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found "${header}")
    korvane_header_file("${header}" file)
    file(STRINGS "${file}" includes REGEX "^#include \"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending "${included}")
    endforeach()
  endwhile()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

korvane_header_closure(KORVANE_PUBLIC_HEADERS xml/SimpleXml.h storage/AppStorage.h xmlstorage/AppXMLStorage.h
                       platform/Version.h)
