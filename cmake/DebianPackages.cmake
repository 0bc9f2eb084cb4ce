# The Debian packages, one per install component (included by Install.cmake when KORVANE_DEBIAN
# is on: in both builds of the presets deb-static and deb; cpack runs in the shared one, deb):
#   tovu              /usr/bin/tovu and its manual page                      (component tovu)
#   libkorvane<major> the shared libraries and their SONAME links           (component lib)
#   libkorvane-dev    headers, static libraries, the .so links, the CMake
#                     package and the pkg-config file                        (component dev)
# The static libraries come from a second build folder, KORVANE_DEB_STATIC_BUILD, whose dev
# component cpack installs into the same tree before this build's components.
set(KORVANE_DEBIAN_MAINTAINER "Korvane authors <korvane@example.org>" CACHE STRING
    "Name and address of the Debian packages' maintainer")
set(KORVANE_DEB_STATIC_BUILD "" CACHE PATH
    "The static build folder whose libraries libkorvane-dev holds beside the shared ones")
set(KORVANE_DEB_PACKAGE_tovu tovu)
set(KORVANE_DEB_PACKAGE_lib libkorvane${PROJECT_VERSION_MAJOR})
set(KORVANE_DEB_PACKAGE_dev libkorvane-dev)

# What the packages hold beside the program files: per package a copyright file in the
# machine-readable form and a change log, both under /usr/share/doc/<package>, and the manual
# page of tovu; the texts compressed as the packages' policy asks (gzip -9n: no name, no time).
find_program(KORVANE_GZIP gzip REQUIRED)
set(korvane_deb_docs "${PROJECT_BINARY_DIR}/debian")

# The copyright file, made from LICENSE so that the two cannot part: its holder line, and the
# terms below it as the license paragraph's text (each line indented, an empty one as " .").
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the terms")
endif()
set(KORVANE_DEB_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " KORVANE_DEB_LICENSE_TERMS "${terms}")
file(CONFIGURE OUTPUT "${korvane_deb_docs}/copyright" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: korvane
Upstream-Contact: @KORVANE_DEBIAN_MAINTAINER@

Files: *
Copyright: @KORVANE_DEB_COPYRIGHT_HOLDER@
License: Expat
 @KORVANE_DEB_LICENSE_TERMS@
")

configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in" "${korvane_deb_docs}/changelog" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/tovu/tovu.1.in" "${korvane_deb_docs}/tovu.1" @ONLY)
foreach(text IN ITEMS changelog tovu.1)
  add_custom_command(OUTPUT "${korvane_deb_docs}/${text}.gz"
                     COMMAND "${KORVANE_GZIP}" -9n -c "${text}" > "${text}.gz"
                     DEPENDS "${korvane_deb_docs}/${text}"
                     WORKING_DIRECTORY "${korvane_deb_docs}" VERBATIM)
endforeach()
add_custom_target(korvane_deb_docs ALL DEPENDS "${korvane_deb_docs}/changelog.gz" "${korvane_deb_docs}/tovu.1.gz")

install(FILES "${korvane_deb_docs}/tovu.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT tovu)
foreach(component IN ITEMS tovu lib dev)
  # A native package (its version has no Debian revision) keeps its change log as changelog.gz.
  install(FILES "${korvane_deb_docs}/copyright" "${korvane_deb_docs}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${KORVANE_DEB_PACKAGE_${component}}" COMPONENT ${component})
endforeach()
# What lintian notes of the library package and is so by design, each with its reason.
install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian/libkorvane.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME "${KORVANE_DEB_PACKAGE_lib}" COMPONENT lib)
foreach(component IN ITEMS tovu dev)
  install(FILES "${PROJECT_SOURCE_DIR}/README.md"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${KORVANE_DEB_PACKAGE_${component}}" COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
# Beside the symbols (CPACK_STRIP_FILES), the sections the distribution's packaging takes out.
set(CPACK_KORVANE_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebianStrip.cmake")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tovu lib dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVANE_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE korvane)
# Each package's description gives its own first line; a common summary would be put before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(version_dependency "${KORVANE_DEB_PACKAGE_lib} (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_TOVU_PACKAGE_NAME "${KORVANE_DEB_PACKAGE_tovu}")
set(CPACK_DEBIAN_TOVU_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOVU_DESCRIPTION "merge a backup application's lists of file filters
tovu -compact rebuilds a list of file filters, an XML file, from its
previous version and appends the filters of a new list whose names it does
not hold yet. The list file is replaced whole: it holds the old list or the
new one, never a part of either.")
set(CPACK_DEBIAN_TOVU_PACKAGE_DEPENDS "${version_dependency}")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME "${KORVANE_DEB_PACKAGE_lib}")
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# The system's loader cache learns of the libraries through the ldconfig trigger; the calls of
# ldconfig that cpack writes into the maintainer scripts are taken out after it (DebianLdconfig).
file(WRITE "${korvane_deb_docs}/triggers" "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA "${korvane_deb_docs}/triggers")
set(CPACK_KORVANE_LIB_PACKAGE "${KORVANE_DEB_PACKAGE_lib}")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebianLdconfig.cmake")
set(CPACK_DEBIAN_LIB_DESCRIPTION "Korvane XML document and hierarchical storage libraries
The Korvane C++20 libraries: an XML document with its own reader and
writer (libkorvane_xml), a hierarchical key/value storage with typed values,
paths and sub-storages (libkorvane_storage), that storage kept in one XML
file (libkorvane_xmlstorage), and the system layer under them
(libkorvane_platform).
.
This package holds the shared libraries.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME "${KORVANE_DEB_PACKAGE_dev}")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "Korvane XML document and hierarchical storage libraries (development)
The Korvane C++20 libraries: an XML document with its own reader and writer,
a hierarchical key/value storage with typed values, paths and sub-storages,
and that storage kept in one XML file.
.
This package holds the headers, the static libraries, the links to the
shared ones, the CMake package and the pkg-config file (korvane).
find_package(Korvane) gives the shared libraries, or the static ones with
Korvane_USE_STATIC_LIBS on.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${version_dependency}")
# Nothing of it runs: the libraries it links to are in the package it depends on.
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)

# Dependencies on the system's libraries from what the binaries need. The project's own shared
# libraries are found in this build (where tovu's needs point), and their package is named by
# hand above, as the system has no record of it yet.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}")
# The shlibs file of the library package: a program built against 0.x needs that very version,
# as a minor version may change the interface.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")

if(KORVANE_DEB_STATIC_BUILD)
  # Of the static build only its dev component, installed first: its static libraries and their
  # CMake targets stay; what both builds install (the headers, the pkg-config file) is then this
  # build's, whose export header marks the API for the shared libraries.
  set(CPACK_COMPONENTS_KORVANE_STATIC dev)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${KORVANE_DEB_STATIC_BUILD};${PROJECT_NAME};KORVANE_STATIC;/"
                                   "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
endif()
