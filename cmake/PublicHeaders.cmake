# The installed headers: the chief headers of the libraries and what they include, followed from
# include to include (the API, the internal headers its inline code needs, the platform headers it
# names, the generated export header), and the version header, which none of them needs. A header
# only .cpp files use stays out of the installed tree.
# Sets KORVANE_PUBLIC_HEADERS, names from the include root ("xml/SimpleXml.h"), sorted.
# korvane_header_file(<name> <out>) gives the file of such a name: in the sources, or among the
# headers this build generates. korvane_quoted_includes(<file> <out>) gives the names a file
# includes in quotes, in order (the tests' build follows them too).

function(korvane_header_file header out)
  set(file "${PROJECT_SOURCE_DIR}/${header}")
  if(NOT EXISTS "${file}")
    set(file "${KORVANE_GENERATED_INCLUDE_DIR}/${header}")
  endif()
  set(${out} "${file}" PARENT_SCOPE)
endfunction()

function(korvane_quoted_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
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
    korvane_quoted_includes("${file}" included)
    list(APPEND pending ${included})
  endwhile()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

korvane_header_closure(KORVANE_PUBLIC_HEADERS xml/SimpleXml.h storage/AppStorage.h xmlstorage/AppXMLStorage.h
                       platform/Version.h)
