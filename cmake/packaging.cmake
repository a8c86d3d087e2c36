# Debian packages by CPack: `cpack -G DEB` in a build folder writes kelvox_VERSION_ARCH.deb and,
# where the Hall is built, kelvox-hall_VERSION_ARCH.deb.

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
# Each package's description starts with its own summary: left at CPack's default, the common
# summary is not put before them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_COMPONENT_KELVOX_DESCRIPTION
    "${PROJECT_DESCRIPTION}
Kelvox is a faithful port of a 1980s PC arcade game: a worm crosses a
board of 23 columns leaving a deadly trail while objects grow on every
tick. It runs on an emulated PC in a window, with sound and gamepad
support, in the colours of the EGA or the CGA.")
set(CPACK_COMPONENT_HALL_DESCRIPTION
    "Hall of Fame server of the Kelvox arcade game, every score replayed
kelvox-hall keeps one Top Forty for every player of Kelvox over HTTP. Each
score in it was recomputed by the server, which replays the recording of
the player's inputs in the game's headless simulator kelvox-sim. One
server runs on an embedded SQLite file; any number share a PostgreSQL
database.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kelvox)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_KELVOX_PACKAGE_NAME kelvox)
set(CPACK_DEBIAN_KELVOX_PACKAGE_SECTION ${KELVOX_PACKAGE_SECTION})
# A network service, which players' machines need not hold; it replays with the game's shape
# files, which the game's package installs.
if(TARGET kelvox-hall)
  list(APPEND CPACK_COMPONENTS_ALL hall)
  set(CPACK_DEBIAN_HALL_PACKAGE_NAME kelvox-hall)
  set(CPACK_DEBIAN_HALL_PACKAGE_SECTION ${KELVOX_HALL_PACKAGE_SECTION})
  set(CPACK_DEBIAN_HALL_PACKAGE_DEPENDS "kelvox (= ${PROJECT_VERSION})")
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KELVOX_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVOX_HOMEPAGE})
endif()
set(CPACK_GENERATOR DEB)
include(CPack)

# Stripped as Debian's own tools strip: the compiler's notes go too, not only the symbols.
function(kelvox_strip_notes target destination component)
  set(installed_program "${destination}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed_program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()
if(CMAKE_OBJCOPY)
  if(KELVOX_SDL)
    kelvox_strip_notes(kelvox ${CMAKE_INSTALL_BINDIR} kelvox)
  endif()
  if(TARGET kelvox-hall)
    kelvox_strip_notes(kelvox-hall ${KELVOX_HALL_BINDIR} hall)
    kelvox_strip_notes(kelvox-sim ${KELVOX_HALL_BINDIR} hall)
  endif()
endif()
