# Installing KeyStave like a desktop application, and its Debian package (`make package`).
# The program, keystave-data and the two assets stay together in KEYSTAVE_INSTALL_APPDIR,
# where resource_path finds the assets beside the program; the bin folder gets a launcher
# that starts the program in the typist's data folder, and a keystave-data link. Only what
# is named here is installed, so other programs built in the tree never reach the package.
include(GNUInstallDirs)

set(KEYSTAVE_INSTALL_APPDIR "/opt/keystave" CACHE PATH
    "Folder of the installed program and its assets")
set(KEYSTAVE_HOMEPAGE_URL "https://keystave.invalid" CACHE STRING
    "Home page named by the package and the AppStream metainfo")
set(KEYSTAVE_APP_ID "org.keystave.keystave")
set(KEYSTAVE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(packaging_src ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

# The package version is the program's own APP_VERSION, with the pre-release suffix after a
# tilde so that Debian sorts 0.1.7~beta before 0.1.7.
set(constants ${PROJECT_SOURCE_DIR}/src/core/constants.hpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${constants})
file(STRINGS ${constants} version_line REGEX "APP_VERSION = \"")
if(NOT version_line MATCHES "APP_VERSION = \"([^\"]+)\"")
  message(FATAL_ERROR "APP_VERSION not found in ${constants}")
endif()
set(KEYSTAVE_APP_VERSION ${CMAKE_MATCH_1})
if(NOT KEYSTAVE_APP_VERSION MATCHES "^${PROJECT_VERSION}(-|$)")
  message(FATAL_ERROR "APP_VERSION ${KEYSTAVE_APP_VERSION} does not match the project version ${PROJECT_VERSION}")
endif()
string(REPLACE "-" "~" KEYSTAVE_DEB_VERSION ${KEYSTAVE_APP_VERSION})
# Honours SOURCE_DATE_EPOCH, so a reproducible build names a fixed date.
string(TIMESTAMP KEYSTAVE_RELEASE_DATE "%Y-%m-%d" UTC)

find_program(KEYSTAVE_CONVERT convert REQUIRED)
find_program(KEYSTAVE_HELP2MAN help2man REQUIRED)
find_program(KEYSTAVE_GZIP gzip REQUIRED)

# Menu icons, drawn from the window icon's frames.
set(icon_dir ${packaging_out}/icons)
set(icons)
foreach(size IN LISTS KEYSTAVE_ICON_SIZES)
  list(APPEND icons ${icon_dir}/${size}x${size}/apps/keystave.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND ${packaging_src}/make-icons ${PROJECT_SOURCE_DIR}/assets/KeyStaveIcon.ico ${icon_dir}
          ${KEYSTAVE_ICON_SIZES}
  DEPENDS ${packaging_src}/make-icons ${PROJECT_SOURCE_DIR}/assets/KeyStaveIcon.ico
  COMMENT "Making the menu icons"
  VERBATIM)

# keystave-data's manual page, from its own --help.
set(man_page ${packaging_out}/keystave-data.1)
add_custom_command(OUTPUT ${man_page}.gz
  COMMAND ${KEYSTAVE_HELP2MAN} --no-info --version-string=${KEYSTAVE_APP_VERSION}
          "--name=work on KeyStave's data files" --section=1
          --include=${packaging_src}/keystave-data.h2m --output=${man_page}
          $<TARGET_FILE:keystave-data>
  COMMAND ${KEYSTAVE_GZIP} -9nf ${man_page}
  DEPENDS keystave-data ${packaging_src}/keystave-data.h2m
  COMMENT "Making the keystave-data manual page"
  VERBATIM)

add_custom_target(keystave_desktop_files ALL DEPENDS ${icons} ${man_page}.gz)

set(metainfo ${packaging_out}/${KEYSTAVE_APP_ID}.metainfo.xml)
configure_file(${packaging_src}/keystave.metainfo.xml.in ${metainfo} @ONLY)

install(TARGETS keystave keystave-data RUNTIME DESTINATION ${KEYSTAVE_INSTALL_APPDIR}
        COMPONENT keystave)
install(FILES ${PROJECT_SOURCE_DIR}/assets/KeyStaveIcon.ico
              ${PROJECT_SOURCE_DIR}/assets/wizard_background.png
        DESTINATION ${KEYSTAVE_INSTALL_APPDIR} COMPONENT keystave)
install(CODE "set(KEYSTAVE_APPDIR \"${KEYSTAVE_INSTALL_APPDIR}\")
  set(KEYSTAVE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KEYSTAVE_LAUNCHER_TEMPLATE \"${packaging_src}/keystave.in\")"
  COMPONENT keystave)
install(SCRIPT ${packaging_src}/install_launcher.cmake COMPONENT keystave)
install(FILES ${packaging_src}/keystave.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT keystave)
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT keystave)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT keystave)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT keystave)

# Installing and packaging take the programs as built and never start a build of every
# target first: the packaging test runs CPack inside the test run, whose build is done, and
# `make install` and `make package` build before they install.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keystave)
set(CPACK_PACKAGE_VENDOR "The KeyStave makers")
set(CPACK_PACKAGE_VERSION ${KEYSTAVE_DEB_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "typing tutor that practises what slows you down")
set(CPACK_PACKAGE_DESCRIPTION
    "KeyStave times every key press and release while you type short sentences, colours\n"
    "the text as you type, lights the next key on an on-screen keyboard and shows a live\n"
    "words-per-minute figure. After each sentence it chooses the next one to practise the\n"
    "letter patterns that slow you down.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The KeyStave makers <makers@keystave.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KEYSTAVE_HOMEPAGE_URL})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries come from dpkg-shlibdeps; the fonts the screens ask for are not
# libraries, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-noto-color-emoji, fonts-opendyslexic")
set(CPACK_STRIP_FILES ON)
# The program folder lies outside the /usr prefix, so the package is laid out by DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL keystave)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
