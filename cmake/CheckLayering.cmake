# Fails when a source includes a header of a layer above its own. The layers, each over the
# ones it may include:
#   platform; xml and storage over platform; xmlstorage over both; tovu over all of them.
# An example may include the libraries (not the tool); a test suite what the layer it tests may,
# the suites of those layers and the test support (tests/realworld tests the XML layer,
# tests/exports all of them).
#   cmake -DSOURCE_DIR=<source root> [-DSTAMP=<file touched on success>] -P CheckLayering.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayering.cmake needs -DSOURCE_DIR=<source root>")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(layers platform xml storage xmlstorage tovu)
set(below_platform platform)
set(below_xml xml platform)
set(below_storage storage platform)
set(below_xmlstorage xmlstorage storage xml platform)
set(below_tovu tovu xmlstorage storage xml platform)

# The layer of a path relative to the source root: a library or the tool, "examples/<name>",
# "tests/<suite>", or empty for anything else (system and third-party headers, bench/, fuzz/).
function(layer_of path result)
  set(layer "")
  if(path MATCHES "^(platform|xml|storage|xmlstorage|tovu)/")
    set(layer "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^(examples|tests)/([^/]+)/")
    set(layer "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  endif()
  set(${result} "${layer}" PARENT_SCOPE)
endfunction()

function(allowed_of layer result)
  if(layer IN_LIST layers)
    set(allowed ${below_${layer}})
  elseif(layer MATCHES "^examples/")
    set(allowed ${layer} ${below_xmlstorage})
  elseif(layer STREQUAL "tests/support")
    set(allowed tests/support platform)
  elseif(layer MATCHES "^tests/(.+)$")
    set(tested "${CMAKE_MATCH_1}")
    # tests/realworld compares the XML parser with another one on real files; tests/exports links
    # the inline code of the installed headers against the libraries.
    if(tested STREQUAL "realworld")
      set(tested xml)
    elseif(tested STREQUAL "exports")
      set(tested xmlstorage)
    endif()
    # tests/tool runs the built program and needs only the platform below it.
    set(base platform)
    if(tested IN_LIST layers)
      set(base ${below_${tested}})
    endif()
    set(allowed ${layer} tests/support ${base})
    foreach(lower IN LISTS base)
      list(APPEND allowed "tests/${lower}")
    endforeach()
  else()
    set(allowed "")
  endif()
  set(${result} "${allowed}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/platform/*.[hc]*" "${SOURCE_DIR}/xml/*.[hc]*" "${SOURCE_DIR}/storage/*.[hc]*"
     "${SOURCE_DIR}/xmlstorage/*.[hc]*" "${SOURCE_DIR}/tovu/*.[hc]*"
     "${SOURCE_DIR}/examples/*.[hc]*" "${SOURCE_DIR}/tests/*.[hc]*")
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|cpp|cc)$")

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
set(faults "")
foreach(source IN LISTS sources)
  layer_of("${source}" layer)
  if(layer STREQUAL "")
    continue()
  endif()
  allowed_of("${layer}" allowed)
  get_filename_component(folder "${SOURCE_DIR}/${source}" DIRECTORY)
  # Where the compiler looks for a quoted name: the including file's folder, then the include
  # roots (the tests' own root before the source root).
  set(roots "${folder}")
  if(layer MATCHES "^tests/")
    list(APPEND roots "${SOURCE_DIR}/tests")
  endif()
  list(APPEND roots "${SOURCE_DIR}")
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "${include_line}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${include_line}.*$" "\\1" name "${line}")
    # A bare name is a neighbour of the same layer or a system header.
    if(NOT name MATCHES "/")
      continue()
    endif()
    set(target "")
    foreach(root IN LISTS roots)
      if(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
        get_filename_component(found "${root}/${name}" ABSOLUTE)
        file(RELATIVE_PATH target "${SOURCE_DIR}" "${found}")
        break()
      endif()
    endforeach()
    if(target STREQUAL "")
      continue()  # not one of ours
    endif()
    layer_of("${target}" target_layer)
    if(target_layer STREQUAL "" OR NOT target_layer IN_LIST allowed)
      if(target_layer STREQUAL "")
        set(target_layer "outside the layers")
      endif()
      string(APPEND faults "  ${source} (${layer}) includes \"${name}\" (${target_layer})\n")
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes that point up the layers "
                      "(tovu -> xmlstorage -> {storage, xml} -> platform):\n${faults}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
