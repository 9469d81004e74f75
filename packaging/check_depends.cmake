# Run by CPack after it made the package: a package without dependencies
# would install on a machine that cannot run the tools.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND dpkg-deb --field ${package} Depends OUTPUT_VARIABLE depends
                  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR depends STREQUAL "")
    file(REMOVE ${package})
    message(FATAL_ERROR "${package} has no Depends field, so it was removed: dpkg-shlibdeps "
                        "(Debian package dpkg-dev) works the dependencies out; install it and "
                        "run cpack again")
  endif()
  # cardbase links the system's SQLite: a Depends without it would let the
  # package install where cardbase cannot start.
  if(NOT depends MATCHES "(^|, )libsqlite3-0( |,|$)")
    file(REMOVE ${package})
    message(FATAL_ERROR "${package} was removed: its Depends field lacks libsqlite3-0, which cardbase "
                        "links: ${depends}")
  endif()
  message(STATUS "${package}: Depends: ${depends}")
endforeach()
