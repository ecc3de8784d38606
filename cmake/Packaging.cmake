# A Debian package of everything the install rules put under the prefix:
# `cpack -G DEB` in the build folder gives tallimo_<version>_<arch>.deb.

set(CPACK_PACKAGE_NAME "tallimo")
set(CPACK_PACKAGE_VENDOR "${TALLIMO_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${TALLIMO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "number-logic puzzle game of sums on a small board")
# Debian wants the long description in lines of under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
Tallimo is a number-logic puzzle game. Each puzzle is a square board of
4 x 4, 5 x 5 or 6 x 6 fields; some are white and empty, the others are black
and show the sum of their white neighbours. Fill the white fields so that
every row and every column holds each number once and every sum is right.]])
set(CPACK_PACKAGE_HOMEPAGE_URL "${TALLIMO_HOMEPAGE}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Library dependencies come from the binary itself, so they follow whatever Qt
# the package was built against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform plugin, so that the game runs where only Wayland is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
endif()
include(CPack)
