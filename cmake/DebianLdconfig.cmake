# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the Debian packages it has made. For shared libraries
# under /usr/lib cpack writes a postinst and a postrm that call ldconfig, and has no setting to
# leave them out; the library package activates the ldconfig trigger instead (its control file
# triggers), which is how the system now runs ldconfig. So that package is packed again without
# the two scripts, its files and other control files unchanged.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(NOT name MATCHES "^${CPACK_KORVANE_LIB_PACKAGE}_.*\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT EXISTS "${tree}/DEBIAN/triggers")
    message(FATAL_ERROR "${package}: not unpacked, or without its triggers file")
  endif()
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${package}: not packed again")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
