# Install rules, the CMake package Korvane, the pkg-config file and the packages (cpack: a Debian
# package and a tar archive; on Windows a zip archive of the tool and one for development).
# Installed tree (on Windows tovu.exe, README.md and LICENSE at its top):
#   bin/tovu
#   include/korvane/{platform,xml,storage,xmlstorage}/...   (the public headers; the include root they expect)
#   lib/libkorvane_{platform,xml,storage,xmlstorage}.a
#     or, with BUILD_SHARED_LIBS, .so -> .so.<major> -> .so.<version>, with no run path (README.md)
#   lib/cmake/Korvane/                                      (find_package(Korvane 0.2 CONFIG))
#   lib/pkgconfig/korvane.pc
# Every rule names its component, and the packages are cut along them: tovu (the tool), lib (the
# shared libraries a program runs with; empty in a static build) and dev (what building against
# the libraries needs: headers, static libraries, the links to the shared ones, the CMake package
# and the pkg-config file).
include(CMakePackageConfigHelpers)

option(KORVANE_DEBIAN "Install as the Debian packages lay it out: per package its copyright file and change log, the manual page; cpack makes the packages" OFF)
if(KORVANE_DEBIAN AND WIN32)
  message(FATAL_ERROR "KORVANE_DEBIAN is for Linux builds")
endif()

set(KORVANE_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Korvane")
set(korvane_libraries korvane_platform korvane_xml korvane_storage korvane_xmlstorage)

# The installed headers: KORVANE_PUBLIC_HEADERS (cmake/PublicHeaders.cmake), generated ones included.
foreach(header IN LISTS KORVANE_PUBLIC_HEADERS)
  korvane_header_file("${header}" file)
  get_filename_component(folder "${header}" DIRECTORY)
  install(FILES "${file}" DESTINATION "${KORVANE_INSTALL_INCLUDE_ROOT}/${folder}" COMPONENT dev)
endforeach()
install(TARGETS ${korvane_libraries} EXPORT KorvaneTargets
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT dev
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT lib NAMELINK_COMPONENT dev
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT lib)
if(WIN32)
  # The tool's archive holds tovu.exe at its top, beside the read-me and the licence, to be run
  # where it is unpacked; the development archive has those two files at its top as well.
  install(TARGETS tovu RUNTIME DESTINATION . COMPONENT tovu)
  foreach(component tovu dev)
    install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .
            COMPONENT ${component})
  endforeach()
else()
  install(TARGETS tovu RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tovu)
  if(NOT KORVANE_DEBIAN)
    install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/korvane" COMPONENT dev)
  endif()
endif()

# The targets of a shared and of a static build have the same names and files of their own, so
# that one tree can hold both (the Debian packages do); KorvaneConfig.cmake loads one set.
if(BUILD_SHARED_LIBS)
  set(korvane_targets_file KorvaneSharedTargets.cmake)
else()
  set(korvane_targets_file KorvaneStaticTargets.cmake)
endif()
install(EXPORT KorvaneTargets FILE ${korvane_targets_file} NAMESPACE Korvane:: DESTINATION "${KORVANE_CMAKE_DIR}"
        COMPONENT dev)
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/KorvaneConfig.cmake.in"
                              "${PROJECT_BINARY_DIR}/KorvaneConfig.cmake"
                              INSTALL_DESTINATION "${KORVANE_CMAKE_DIR}")
# Before 1.0 a minor version may change the interface: 0.2 takes 0.2.x only.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/KorvaneConfigVersion.cmake"
                                 COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/KorvaneConfig.cmake" "${PROJECT_BINARY_DIR}/KorvaneConfigVersion.cmake"
        DESTINATION "${KORVANE_CMAKE_DIR}" COMPONENT dev)

# pkg-config: the file names all four libraries in link order (a user's code calls into each
# through the headers' inline code). Static libraries also need what the system must add; shared
# ones bring it themselves, so there it is only Libs.private, for a static link of the user's own.
# The prefix is found from the file's own place, so the tree can move; in the Debian packages
# it is /usr, as the system's own files give it.
set(KORVANE_PC_SYSTEM_LIBS "${CMAKE_THREAD_LIBS_INIT}")
if(WIN32)
  string(APPEND KORVANE_PC_SYSTEM_LIBS " -lshell32")
endif()
string(STRIP "${KORVANE_PC_SYSTEM_LIBS}" KORVANE_PC_SYSTEM_LIBS)
set(KORVANE_PC_LIBS_PRIVATE "")
if(BUILD_SHARED_LIBS)
  set(KORVANE_PC_LIBS_PRIVATE "${KORVANE_PC_SYSTEM_LIBS}")
  set(KORVANE_PC_SYSTEM_LIBS "")
endif()
if(KORVANE_DEBIAN)
  set(KORVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH KORVANE_PC_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" KORVANE_PC_PREFIX "\${pcfiledir}/${KORVANE_PC_PREFIX}")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/korvane.pc.in" "${PROJECT_BINARY_DIR}/korvane.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/korvane.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT dev)

# cpack in the build folder makes the packages: cpack --preset deb (the three Debian packages,
# cmake/DebianPackages.cmake), cpack --preset windows (the two zip archives), cpack --preset
# release (a tar archive of the installed tree).
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane Filters Manager developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Filter list tool (tovu) and the Korvane XML and storage C++ libraries")
set(CPACK_STRIP_FILES ON)
if(KORVANE_DEBIAN)
  include("${PROJECT_SOURCE_DIR}/cmake/DebianPackages.cmake")
elseif(WIN32)
  # Two archives cut from one install by component: the tool for its users, and the static
  # libraries with the headers and the CMake package for those who build against them.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL tovu dev)
  # Both unpack into one folder of the release's name: the development files beside the tool.
  set(CPACK_PACKAGE_FILE_NAME "korvane-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_TOVU_FILE_NAME "korvane-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
  set(CPACK_ARCHIVE_DEV_FILE_NAME "korvane-dev-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
else()
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
