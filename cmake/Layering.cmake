# The layering guards itself: before any library is compiled, CheckLayering.cmake reads the
# includes of every source and fails the build when one points up the layers
# (tovu -> xmlstorage -> {storage, xml} -> platform). It runs again whenever a source changes.
file(GLOB_RECURSE korvane_layered_sources CONFIGURE_DEPENDS
     LIST_DIRECTORIES false
     "${PROJECT_SOURCE_DIR}/platform/*.h" "${PROJECT_SOURCE_DIR}/platform/*.cpp"
     "${PROJECT_SOURCE_DIR}/xml/*.h" "${PROJECT_SOURCE_DIR}/xml/*.cpp"
     "${PROJECT_SOURCE_DIR}/storage/*.h" "${PROJECT_SOURCE_DIR}/storage/*.cpp"
     "${PROJECT_SOURCE_DIR}/xmlstorage/*.h" "${PROJECT_SOURCE_DIR}/xmlstorage/*.cpp"
     "${PROJECT_SOURCE_DIR}/tovu/*.h" "${PROJECT_SOURCE_DIR}/tovu/*.cpp"
     "${PROJECT_SOURCE_DIR}/examples/*.h" "${PROJECT_SOURCE_DIR}/examples/*.cpp"
     "${PROJECT_SOURCE_DIR}/tests/*.h" "${PROJECT_SOURCE_DIR}/tests/*.cpp")
set(korvane_layering_stamp "${PROJECT_BINARY_DIR}/layering.checked")
add_custom_command(
  OUTPUT "${korvane_layering_stamp}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DSTAMP=${korvane_layering_stamp}"
          -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake"
  DEPENDS ${korvane_layered_sources} "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake"
  COMMENT "Checking that every include points down the layers"
  VERBATIM)
add_custom_target(korvane_layering ALL DEPENDS "${korvane_layering_stamp}")
# The libraries' sources compile in their object libraries.
foreach(target korvane_platform_objects korvane_xml_objects korvane_storage_objects korvane_xmlstorage_objects
               korvane_tovu_objects tovu)
  add_dependencies(${target} korvane_layering)
endforeach()

if(KORVANE_TESTS)
  add_test(NAME layering.guard
           COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DWORK=${PROJECT_BINARY_DIR}/layering-guard"
                   -P "${PROJECT_SOURCE_DIR}/tests/layering/LayeringGuardTest.cmake")
endif()
