# A Debian package by CPack: `cpack -G DEB` in a build folder writes kelvox_VERSION_ARCH.deb.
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
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.org/kelvox)
set(CPACK_GENERATOR DEB)
include(CPack)
