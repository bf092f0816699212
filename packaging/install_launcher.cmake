# Install step for the bin folder: the keystave launcher, which finds the program relative
# to itself, and the keystave-data link. Both depend on the final install prefix, which is
# known only now (a package is laid out under another prefix than `make install` uses).
# Set before this runs: KEYSTAVE_APPDIR, KEYSTAVE_BINDIR, KEYSTAVE_LAUNCHER_TEMPLATE.
foreach(dir_var KEYSTAVE_APPDIR KEYSTAVE_BINDIR)
  if(NOT IS_ABSOLUTE "${${dir_var}}")
    set(${dir_var} "${CMAKE_INSTALL_PREFIX}/${${dir_var}}")
  endif()
endforeach()
file(RELATIVE_PATH KEYSTAVE_PROGRAM_FROM_BINDIR "${KEYSTAVE_BINDIR}" "${KEYSTAVE_APPDIR}")
if(KEYSTAVE_PROGRAM_FROM_BINDIR STREQUAL "")
  set(KEYSTAVE_PROGRAM_FROM_BINDIR ".")
endif()

set(bin "$ENV{DESTDIR}${KEYSTAVE_BINDIR}")
file(MAKE_DIRECTORY "${bin}")

message(STATUS "Installing: ${bin}/keystave")
configure_file("${KEYSTAVE_LAUNCHER_TEMPLATE}" "${bin}/keystave" @ONLY)
file(CHMOD "${bin}/keystave" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian links from one top-level folder into another by absolute path.
message(STATUS "Installing: ${bin}/keystave-data -> ${KEYSTAVE_APPDIR}/keystave-data")
file(REMOVE "${bin}/keystave-data")
file(CREATE_LINK "${KEYSTAVE_APPDIR}/keystave-data" "${bin}/keystave-data" SYMBOLIC)

list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${KEYSTAVE_BINDIR}/keystave"
     "${KEYSTAVE_BINDIR}/keystave-data")
