# A Debian package by CPack: `cpack -G DEB` in a build folder writes kelvox_VERSION_ARCH.deb.

# Where the project lives on the web: the package's Homepage, the metainfo's links and
# screenshot, the copyright's Source. Left empty, they name no address rather than a made-up one.
set(KELVOX_HOMEPAGE "" CACHE STRING "The project's home, its source repository (https://...)")
set(KELVOX_BUG_TRACKER "" CACHE STRING "Where players report faults; empty: HOMEPAGE/issues")
set(KELVOX_SCREENSHOT "" CACHE STRING
    "The metainfo's screenshot; empty: docs/title.png at HOMEPAGE/raw/HEAD/docs/title.png")
foreach(address KELVOX_HOMEPAGE KELVOX_BUG_TRACKER KELVOX_SCREENSHOT)
  if(${address} AND NOT ${address} MATCHES "^https://[^ ]+$")
    message(FATAL_ERROR "${address} must be an https:// address: ${${address}}")
  endif()
endforeach()
if(KELVOX_HOMEPAGE)
  string(REGEX REPLACE "/$" "" KELVOX_HOME "${KELVOX_HOMEPAGE}")
  if(NOT KELVOX_BUG_TRACKER)
    set(KELVOX_BUG_TRACKER ${KELVOX_HOME}/issues)
  endif()
  if(NOT KELVOX_SCREENSHOT)
    set(KELVOX_SCREENSHOT ${KELVOX_HOME}/raw/HEAD/docs/title.png)
  endif()
else()
  message(STATUS "KELVOX_HOMEPAGE is empty: the package and its metainfo name no web address")
endif()

set(CPACK_PACKAGE_NAME kelvox)
set(CPACK_PACKAGE_VENDOR "The Kelvox developers")
set(CPACK_PACKAGE_CONTACT "The Kelvox developers <kelvox@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvox is a faithful port of a 1980s PC arcade game: a worm crosses a
board of 23 columns leaving a deadly trail while objects grow on every
tick. It runs on an emulated PC in a window, with sound and gamepad
support, in the colours of the EGA or the CGA.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION ${KELVOX_PACKAGE_SECTION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KELVOX_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVOX_HOMEPAGE})
endif()
set(CPACK_GENERATOR DEB)
include(CPack)

# Stripped as Debian's own tools strip: the compiler's notes go too, not only the symbols.
if(KELVOX_SDL AND CMAKE_OBJCOPY)
  set(installed_program "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kelvox>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed_program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
