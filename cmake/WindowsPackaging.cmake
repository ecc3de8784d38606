# The Windows packages of what cmake/WindowsInstall.cmake installs, as
# tallimo-<version>-win64.zip and as an NSIS installer,
# tallimo-<version>-win64-setup.exe. Included by Packaging.cmake instead of the
# Debian settings.

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME "tallimo-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tallimo")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Tallimo")
set(CPACK_PACKAGE_EXECUTABLES "tallimo;Tallimo")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
# The zip unpacks into one folder of its own.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_NSIS_PACKAGE_NAME "Tallimo")
set(CPACK_NSIS_DISPLAY_NAME "Tallimo")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "tallimo.exe")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/tallimo.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/icons/tallimo.ico)
set(CPACK_NSIS_URL_INFO_ABOUT "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for a 64-bit game (it also runs under a 64-bit-only Wine),
# for all users or for one.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsNsisTemplate.cmake)
# CPack's uninstaller removes the game's key but leaves its vendor key, empty:
# this removes both, ahead of CPack's own removal, which then finds nothing.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegKey SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'
  DeleteRegKey /ifempty SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}'")
# The installer's name differs from the zip's only by its -setup.
configure_file(${CMAKE_CURRENT_LIST_DIR}/WindowsCPackOptions.cmake.in
    ${PROJECT_BINARY_DIR}/WindowsCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/WindowsCPackOptions.cmake)
